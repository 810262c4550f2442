#pragma once
// Layer-internal: prepared statements kept on a connection by their text, so that a statement
// run again (a routine called for every listed row, a query made anew for each look-up) is
// not parsed again. A statement in use is out of the cache; a routine that runs the same text
// inside it gets one of its own.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace db::detail {

struct PreparedStatement {
    PreparedStatement(std::string k, sqlite3_stmt* s) : key(std::move(k)), st(s) {}
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    std::string key;
    sqlite3_stmt* st; // null for a text of only comments
};
using StatementPtr = std::unique_ptr<PreparedStatement>;

class StatementCache {
public:
    StatementPtr take(const std::string& key); // null when none is idle
    void give(StatementPtr s);                 // reset, bindings cleared
    void clear();

private:
    static constexpr size_t Limit = 256;
    std::unordered_map<std::string, std::vector<StatementPtr>> idle_;
    size_t count_ = 0;
};

} // namespace db::detail
