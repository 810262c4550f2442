#pragma once
#include <vector>

namespace hostdb::detail {

struct SqlScript {
    const char* name; // file name without extension: a schema's name, "logistica" or "demo"
    const char* text;
};

// The embedded scripts, schemas in install order, then "demo".
const std::vector<SqlScript>& sqlScripts();
// The same for a PostgreSQL server (sql/postgresql, and the shared scripts mapped for it): the
// schemas, "routines", then "demo".
const std::vector<SqlScript>& pgScripts();

} // namespace hostdb::detail
