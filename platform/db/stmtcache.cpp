/*
 * Keeps idle prepared statements in stacks by their text: take hands one over to its caller, give
 * cleans it and puts it back, and count_ follows the number held across the stacks.
 */
#include "db/stmtcache.h"

#include <sqlite3.h>

namespace db::detail {

PreparedStatement::~PreparedStatement() { sqlite3_finalize(st); }

StatementPtr StatementCache::take(const std::string& key)
{
    auto it = idle_.find(key);
    // An emptied stack stays in the map, so a key that is found may still have nothing idle.
    if (it == idle_.end() || it->second.empty()) return nullptr;
    StatementPtr s = std::move(it->second.back());
    it->second.pop_back();
    --count_;
    return s;
}

void StatementCache::give(StatementPtr s)
{
    if (!s) return;
    if (s->st) {
        sqlite3_reset(s->st);
        sqlite3_clear_bindings(s->st);
    }
    if (count_ >= Limit) clear(); // a working set this large is a run of one-off texts
    idle_[s->key].push_back(std::move(s));
    ++count_;
}

void StatementCache::clear()
{
    idle_.clear();
    count_ = 0;
}

} // namespace db::detail
