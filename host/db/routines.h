#pragma once
#include "db/connection.h"

#include <cstdint>

namespace hostdb::detail {

// What a database session of the stand-in remembers, kept in the connection's user-data
// slot: its identity, which keeps its session rows and inconsistencies apart from other
// connections' rows in the same files, and the company chosen by SET_EMPRESA.
struct SessionState {
    int64_t id = 0;
    bool empresaDefinida = false;
    rtl::Variant empresa;
};

// Gives the connection its identity (SQL function hostdb_conexao()) and defines the
// stored routines on it.
void defineRoutines(db::Connection& conn);

// The identity of a connection the routines were defined on.
int64_t connectionId(db::Connection& conn);

} // namespace hostdb::detail
