// The database layer's translation of the module's Oracle SQL into SQLite's and PostgreSQL's,
// with its bind names and the statement as an error shows it. A statement it cannot map is an
// error of the run time; any other exception, a crash, a leak or undefined behaviour is a fault.
#include "db/sqltranslate.h"

#include "rtl/errors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Stored routines as the host database declares them: procedures of packages, and functions.
db::sql::RoutineKind Rotina(const std::string& nome)
{
    if (nome.find(".PKG_") != std::string::npos) return db::sql::RoutineKind::Procedure;
    if (nome.find("VORDA.") == 0) return db::sql::RoutineKind::Function;
    return db::sql::RoutineKind::None;
}

db::sql::ServerRoutine RotinaNoServidor(const std::string& nome)
{
    db::sql::ServerRoutine r;
    if (Rotina(nome) == db::sql::RoutineKind::None) return r;
    r.sqlName = "vorda.rotina";
    r.callStatement = Rotina(nome) == db::sql::RoutineKind::Procedure;
    r.modes = {'i', 'o', 'b'};
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    (void)db::sql::paramNames(sql);
    (void)db::sql::redact(sql);
    db::sql::Dialect postgres;
    postgres.postgres = true;
    postgres.routine = RotinaNoServidor;
    for (const db::sql::Dialect& dialect : {db::sql::Dialect{}, postgres}) {
        try {
            (void)db::sql::translate(sql, Rotina, dialect);
        } catch (const rtl::Exception&) {}
    }
    return 0;
}
