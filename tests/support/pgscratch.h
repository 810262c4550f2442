#pragma once
// Databases of their own for tests on a PostgreSQL server. The server is the one named by
// VORDA_TEST_PG (a connection URI); a test binary runs its PostgreSQL pass when
// VORDA_TEST_BACKEND is "postgresql", and skips it when no server is named.
#include <functional>
#include <string>

namespace pgscratch {

// VORDA_TEST_PG, empty when unset.
std::string server();
// This run of the binary is its PostgreSQL pass.
bool serverPass();

// The URI of a new database on the server: empty, or a copy of the template of that name,
// which fill makes once per server (other processes wait while it is being made). Databases
// are dropped once no session uses them, at the latest when the process ends.
std::string create(const std::string& templateName = {},
                   const std::function<void(const std::string& uri)>& fill = {});

// The URI of the server with another database name.
std::string uriOf(const std::string& database);

} // namespace pgscratch
