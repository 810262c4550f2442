#pragma once
// Layer-internal: the rows of an open query in the order shown, each naming its blocks in
// the row store, and the bookkeeping of cached updates (changes held until they are applied).
#include "db/updatesql.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace db::detail {

class RowList {
public:
    static constexpr uint32_t None = 0xFFFFFFFFu;

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    uint32_t current(size_t row) const { return rows_[row].cur; }   // block with the values as now
    uint32_t original(size_t row) const { return rows_[row].orig; } // block as read; None for a new row

    void clear();
    // A row read from the database, at the end. When the list is full and the backend knows
    // how many rows follow (ahead), room for them all is made at once.
    bool full() const { return rows_.size() == rows_.capacity(); }
    void reserveAhead(size_t ahead)
    {
        if (ahead) rows_.reserve(rows_.size() + 1 + ahead);
    }
    void fetched(uint32_t block) { rows_.push_back({block, block, 0, nextOrdinal_++, Unmodified}); }
    void insertNew(size_t pos, uint32_t block);
    void erase(size_t pos); // a new row given up
    // A posted row: written to the database now, or kept for ApplyUpdates.
    void written(size_t row, uint32_t block);
    void posted(size_t row, uint32_t block);
    // A deleted row with cached updates: kept for ApplyUpdates unless it never reached the
    // database; the row leaves the list either way.
    void removed(size_t row);

    int pending() const { return pending_; }
    struct Change {
        UpdateSQL::Kind kind;
        uint32_t oldBlock, newBlock;
    };
    std::vector<Change> changes() const; // in the order they were first made
    void commit();                       // the applied changes become the rows as read
    void cancel();                       // every row back as read, in the order read

private:
    enum Status : uint8_t { Unmodified, Changed, Inserted, Deleted, Fresh /* being inserted */ };
    struct Row {
        uint32_t cur;
        uint32_t orig;
        uint32_t seq;     // order of the first pending change
        uint32_t ordinal; // position in the result as read
        Status status;
    };
    void touched(Row& r);

    std::vector<Row> rows_;
    std::vector<Row> deleted_;
    uint32_t nextOrdinal_ = 0;
    uint32_t nextSeq_ = 0;
    int pending_ = 0;
};

} // namespace db::detail
