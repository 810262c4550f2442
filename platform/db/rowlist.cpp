/*
 * Tracks the shown order of rows and the net pending change of each, however often it is edited.
 * Posting or removing a row moves its status on and stamps its first change; changes() turns those
 * stamps into an ordered list. Then commit() makes the current blocks the new baseline, or
 * cancel() goes back to the old one.
 */
#include "db/rowlist.h"

#include <algorithm>

namespace db::detail {

void RowList::clear()
{
    rows_.clear();
    deleted_.clear();
    nextOrdinal_ = 0;
    nextSeq_ = 0;
    pending_ = 0;
}

void RowList::insertNew(size_t pos, uint32_t block)
{
    // Fresh keeps the row out of pending_ and changes() until posted() turns it into Inserted.
    rows_.insert(rows_.begin() + long(pos), Row{block, None, 0, None, Fresh});
}

void RowList::erase(size_t pos) { rows_.erase(rows_.begin() + long(pos)); }

void RowList::written(size_t row, uint32_t block)
{
    Row& r = rows_[row];
    r.cur = r.orig = block;
    r.status = Unmodified;
}

void RowList::touched(Row& r)
{
    r.seq = nextSeq_++;
    ++pending_;
}

void RowList::posted(size_t row, uint32_t block)
{
    Row& r = rows_[row];
    if (r.status == Fresh) {
        r.status = Inserted;
        touched(r);
    } else if (r.status == Unmodified) {
        r.status = Changed;
        touched(r);
    }
    // A repeated post swaps only the block, so orig, seq and the pending count stay those of the
    // first change.
    r.cur = block;
}

void RowList::removed(size_t row)
{
    Row r = rows_[row];
    if (r.status == Inserted) {
        --pending_; // never reached the database: nothing to delete
    } else {
        // A Changed row is already counted and keeps its seq; its edit and deletion merge into one
        // Delete.
        if (r.status == Unmodified) touched(r);
        r.status = Deleted;
        deleted_.push_back(r);
    }
    erase(row);
}

std::vector<RowList::Change> RowList::changes() const
{
    std::vector<std::pair<uint32_t, Change>> list;
    for (const Row& r : rows_) {
        if (r.status == Changed) list.push_back({r.seq, {UpdateSQL::Kind::Modify, r.orig, r.cur}});
        if (r.status == Inserted) list.push_back({r.seq, {UpdateSQL::Kind::Insert, None, r.cur}});
    }
    for (const Row& r : deleted_) list.push_back({r.seq, {UpdateSQL::Kind::Delete, r.orig, r.orig}});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Change> out;
    out.reserve(list.size());
    for (const auto& c : list) out.push_back(c.second);
    return out;
}

void RowList::commit()
{
    for (Row& r : rows_)
        if (r.status == Changed || r.status == Inserted) {
            // With orig set, a later edit of an inserted row is reported as Modify, not Insert.
            r.orig = r.cur;
            r.status = Unmodified;
        }
    deleted_.clear();
    pending_ = 0;
}

void RowList::cancel()
{
    std::vector<Row> next;
    next.reserve(rows_.size() + deleted_.size());
    for (Row r : rows_) {
        if (r.status == Inserted) continue;
        if (r.status == Changed) {
            r.cur = r.orig;
            r.status = Unmodified;
        }
        next.push_back(r);
    }
    std::sort(deleted_.begin(), deleted_.end(), [](const Row& a, const Row& b) { return a.ordinal < b.ordinal; });
    for (Row r : deleted_) {
        r.cur = r.orig;
        r.status = Unmodified;
        // Ascending order matters: with 0 and 3 left, 1 goes before 3, then 2 between them.
        auto at = std::find_if(next.begin(), next.end(), [&](const Row& x) { return x.ordinal > r.ordinal; });
        next.insert(at, r);
    }
    rows_ = std::move(next);
    deleted_.clear();
    pending_ = 0;
}

} // namespace db::detail
