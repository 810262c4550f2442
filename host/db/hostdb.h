#pragma once
#include "db/connection.h"
#include "rtl/datetime.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The host database stand-in: the host's tables, sequences and stored routines that the
// module relies on, for the SQLite backend of the database layer and for a PostgreSQL
// server (sql/postgresql, the routines in PL/pgSQL), plus demo data. The shipping tables and the
// demo data are written once, for both engines.
//
// Settings of the stand-in's own that tests may change with plain SQL:
// - vorda.hostdb_direito (usuario, no_insert, no_update, no_delete): record rights of a
//   session user (Connection::session().userName, "VORDA" by default); the row '*' holds
//   for users without a row; no row allows everything.
// - vorda.hostdb_mensagem_erro (ordem, fragmento, mensagem): pkg_erro.mensagem_erro gives
//   the text of the first fragment (by ordem) found in a message, ignoring case, and the
//   message itself when none is found.
// - vorda.hostdb_parametro ('EMPRESA_PADRAO', valor): the company of a session that has not
//   called SET_EMPRESA (1 after install).
// Session rows (vorda.vorda_session) and accounting inconsistencies
// (vorda_fis.inconsistencia_contabilizacao) are private to the connection that wrote them.
namespace hostdb {

// Marker that opens the name of every session row the host passes to the module.
inline constexpr const char* kSessionMarker = "*BDE*";

// Creates the host's tables, views and sequences where they are missing, and defines
// the stored routines and the connection's private identity on this connection. Safe to
// run again on the same connection (identity and chosen company are kept) and on a
// database that already has the schema; every connection needs it once. A database that
// these scripts installed is only read, so a workstation starts while another one writes.
void install(db::Connection& conn);

// The database names a PostgreSQL server database (postgresql://... or postgres://...).
bool isServer(const std::string& database);

// Loads the demo data into a database whose tables are empty (after install).
void loadDemo(db::Connection& conn);

// Opens the embedded demo database kept in a folder, creating the folder, the schema and
// the demo data when the folder holds no database yet. The connection is installed.
// A PostgreSQL URI (postgresql://...) instead names a server database, which gets the host
// tables, routines and demo data when it holds no host tables yet.
std::unique_ptr<db::Connection> openDemo(const std::string& folder);

// Installs on every connection opened from now on (also those a database component
// opens by itself); returns the layer's hook id.
int installOnEveryConnection();

// A fresh in-memory database with the schema and routines (no demo data): one per test.
std::unique_ptr<db::Connection> freshTestDatabase();

// Appends session rows for this connection, in order (each n_value one above the last),
// named with the marker followed by the parameter's name.
void writeSession(db::Connection& conn, const std::vector<std::pair<std::string, std::string>>& params);

// What the enterprise system does for its own session before it calls the module: passes
// the language and default company as session rows and selects that company on the
// connection, so the figures per company (distances) are the chosen company's.
void openHostSession(db::Connection& conn, const std::string& language, const std::string& company);

// One accounting inconsistency gathered by a failed online accounting of this
// connection; grava_inconsistencia records the pending ones, zera_inconsistencia clears.
struct Inconsistencia {
    double codigoEmpresa = 0;
    rtl::TDateTime data = 0; // 0: no date
    std::string chave;
    std::string especie;
    std::string documento;
    std::string descricaoErro;
};
void addPendingInconsistency(db::Connection& conn, const Inconsistencia& row);

} // namespace hostdb
