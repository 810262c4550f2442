#pragma once
// The host's Oracle schemas (vorda, vorda_pec, ...) live in one SQLite database file, so that
// a transaction over several of them commits at once under write-ahead logging. An object of
// a schema is stored under its dotted name: vorda_pec.propriedade_rural is the table
// "vorda_pec.propriedade_rural" of that file.
#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

// The schemas, in the order an unqualified sequence name is looked up.
const std::vector<std::string>& schemaNames();

// SQLite text with its schema-qualified names turned into the stored names; text without
// them comes back unchanged. It reads as SQLite's attached schemas would:
// - a table named in a FROM clause without an alias still answers to its bare name
//   (FROM vorda.t WHERE t.x = 1), and schema.table.column names its column;
// - in the definition of a schema's table, view, trigger or index, an unqualified table
//   name is one of that schema (CREATE VIEW vorda.v AS SELECT * FROM t reads vorda.t).
// Text that cannot be read as tokens is left for SQLite to refuse.
std::string mapSchemas(std::string_view sql);

} // namespace db::sql
