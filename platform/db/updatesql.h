#pragma once
// Update object: the statements that write a query's changed rows. In them :OLD_X is the
// value field X had when read, :X its current value.
#include "rtl/stringlist.h"
#include "rtl/variant.h"

#include <functional>
#include <string>

namespace db {

class Connection;

class UpdateSQL {
public:
    enum class Kind { Modify, Insert, Delete };

    rtl::TStringList& ModifySQL() { return sql_[0]; }
    rtl::TStringList& InsertSQL() { return sql_[1]; }
    rtl::TStringList& DeleteSQL() { return sql_[2]; }
    rtl::TStringList& SQL(Kind k) { return sql_[int(k)]; }

    // ---- layer-internal ----
    // Runs the statement of kind k; value gives each bind name's value. A statement that
    // is only comments does nothing; INSERT, UPDATE and DELETE must touch exactly one row.
    void apply(Kind k, Connection& c, const std::function<rtl::Variant(const std::string& name)>& value);

private:
    rtl::TStringList sql_[3];
};

} // namespace db
