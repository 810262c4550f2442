#include "routines.h"

#include "documentos.h"

#include "db/errors.h"
#include "db/schemamap.h"
#include "rtl/strings.h"

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace hostdb::detail {

using db::Args;

namespace {

// ---- identity of a connection -------------------------------------------------------

using StatePtr = std::shared_ptr<SessionState>;

void conexaoFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* state = static_cast<StatePtr*>(sqlite3_user_data(ctx));
    sqlite3_result_int64(ctx, (*state)->id);
}

void releaseState(void* p) { delete static_cast<StatePtr*>(p); }

// Random, so that connections of different processes on the same files never share one.
int64_t newIdentity()
{
    int64_t id = 0;
    while (id <= 0) {
        sqlite3_randomness(sizeof id, &id);
        id &= INT64_MAX;
    }
    return id;
}

// ---- argument helpers ---------------------------------------------------------------

const rtl::Variant& arg(const Args& args, size_t i, const char* routine)
{
    if (i >= args.size())
        throw db::EDatabaseError(std::string(routine) + ": argumento " + std::to_string(i + 1) + " não informado");
    return args[i];
}

// Text of a value as the database's implicit conversion gives it: whole numbers
// without decimals.
std::string textOf(const rtl::Variant& v)
{
    if (v.type() == rtl::Variant::Type::Int) return std::to_string(v.intValue());
    if (v.type() == rtl::Variant::Type::Double) {
        double d = v.doubleValue();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return std::to_string(int64_t(d));
    }
    return v.toString();
}

rtl::Variant optionalText(const std::optional<std::string>& s) { return s ? rtl::Variant(*s) : rtl::Variant(); }

// A code kept as a whole number when it is one.
rtl::Variant numberValue(const rtl::Variant& v)
{
    double d = v.toDouble();
    if (d == std::floor(d) && std::fabs(d) < 9e15) return rtl::Variant(int64_t(d));
    return rtl::Variant(d);
}

// A text-in, text-out function; null gives null.
void defineTextFunction(db::Connection& conn, const std::string& name,
                        std::optional<std::string> (*body)(std::string_view))
{
    conn.defineFunction(name, 1, [name, body](db::Connection&, const Args& args) {
        const rtl::Variant& texto = arg(args, 0, name.c_str());
        return texto.isNull() ? rtl::Variant() : optionalText(body(textOf(texto)));
    });
}

// Kilometres of asphalt ('A') or dirt road ('T') between a property and a company. The
// register's list calls it twice for every row, so each connection keeps its two look-ups
// prepared: a call binds, steps and resets one statement and nothing more.
class Distancias {
public:
    ~Distancias()
    {
        for (Consulta& c : consultas_) sqlite3_finalize(c.st);
    }

    rtl::Variant operator()(db::Connection& c, const Args& args)
    {
        const char* nome = "DISTANCIA_PROPRIEDADE_RURAL";
        const rtl::Variant& propriedade = arg(args, 0, nome);
        const rtl::Variant& empresa = arg(args, 1, nome);
        const rtl::Variant& tipoArg = arg(args, 2, nome);
        const std::string tipo = tipoArg.type() == rtl::Variant::Type::String && tipoArg.stringValue().size() == 1
                                     ? rtl::UpperCase(tipoArg.stringValue())
                                     : rtl::UpperCase(rtl::Trim(textOf(tipoArg)));
        if (tipo != "A" && tipo != "T")
            throw db::EDatabaseError(std::string(nome) + ": tipo de distância inválido '" + tipo +
                                     "' (A asfalto, T terra)");
        if (propriedade.isNull() || empresa.isNull()) return rtl::Variant();
        Consulta& consulta = consultas_[tipo == "A" ? 0 : 1];
        sqlite3_stmt* st = preparada(c, consulta);
        sqlite3_bind_double(st, 1, propriedade.toDouble());
        sqlite3_bind_double(st, 2, empresa.toDouble());
        const int rc = sqlite3_step(st);
        const double km = rc == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        sqlite3_reset(st);
        if (rc != SQLITE_ROW) c.raise(rc, consulta.sql);
        return rtl::Variant(km);
    }

private:
    struct Consulta {
        std::string sql;
        sqlite3_stmt* st = nullptr;
    };

    static sqlite3_stmt* preparada(db::Connection& c, Consulta& consulta)
    {
        if (consulta.st) return consulta.st;
        const std::string mapped = db::sql::mapSchemas(consulta.sql);
        const int rc = sqlite3_prepare_v3(c.raw(), mapped.c_str(), int(mapped.size()), SQLITE_PREPARE_PERSISTENT,
                                          &consulta.st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(consulta.st);
            consulta.st = nullptr;
            c.raise(rc, consulta.sql);
        }
        return consulta.st;
    }

    static std::string sqlDe(const char* coluna)
    {
        return std::string("SELECT COALESCE(SUM(") + coluna +
               "), 0) FROM vorda_pec.propriedade_rural_distancia WHERE id_propriedade_rural = ?1 AND "
               "codigo_empresa = ?2";
    }

    Consulta consultas_[2] = {{sqlDe("distancia_asfalto")}, {sqlDe("distancia_terra")}};
};

} // namespace

int64_t connectionId(db::Connection& conn)
{
    if (conn.isServer()) return conn.selectValue("SELECT vorda.hostdb_conexao()").toInt64();
    auto* state = std::any_cast<StatePtr>(&conn.userData());
    if (!state) throw db::EDatabaseError("hostdb: connection not installed");
    return (*state)->id;
}

void defineRoutines(db::Connection& conn)
{
    // Installing again keeps the session's identity, so its rows stay visible.
    StatePtr state;
    if (auto* kept = std::any_cast<StatePtr>(&conn.userData())) state = *kept;
    else {
        state = std::make_shared<SessionState>();
        state->id = newIdentity();
        conn.userData() = state;
    }

    // Innocuous: the views and triggers of the attached schemas call it.
    sqlite3* raw = conn.raw();
    if (sqlite3_create_function_v2(raw, "hostdb_conexao", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, new StatePtr(state),
                                   conexaoFunction, nullptr, nullptr, releaseState) != SQLITE_OK)
        throw db::EDatabaseError(std::string("hostdb_conexao: ") + sqlite3_errmsg(raw));

    // Company selection of the session.
    conn.defineProcedure("VORDA.PKG_VORDA.SET_EMPRESA", [state](db::Connection&, Args& args) {
        const rtl::Variant& codigo = arg(args, 0, "SET_EMPRESA");
        if (codigo.isNull()) throw db::EDatabaseError("SET_EMPRESA: código da empresa não informado");
        state->empresa = numberValue(codigo);
        state->empresaDefinida = true;
    });
    // Values of the session: the same all through a statement.
    conn.defineFunction(
        "VORDA.PKG_VORDA.GET_EMPRESA", 0,
        [state](db::Connection& c, const Args&) {
            if (state->empresaDefinida) return state->empresa;
            // Until the session picks one, the stand-in's default company.
            rtl::Variant padrao =
                c.selectValue("SELECT valor FROM vorda.hostdb_parametro WHERE nome = 'EMPRESA_PADRAO'");
            return padrao.isNull() ? padrao : numberValue(padrao);
        },
        true);

    conn.defineProcedure("VORDA.SET_NLS_PARAMETERS", [](db::Connection&, Args&) {
        // The SQLite backend has no national-language session settings.
    });

    // Record rights of the session's user: its own row, else the '*' row, else allowed.
    auto direito = [](const char* coluna) {
        std::string text = std::string("SELECT ") + coluna +
                           " FROM vorda.hostdb_direito WHERE upper(usuario) = upper(?1) OR usuario = '*'"
                           " ORDER BY usuario = '*' LIMIT 1";
        return [text](db::Connection& c, const Args&) {
            return c.selectValue(text, {rtl::Variant(c.session().userName)});
        };
    };
    conn.defineFunction("VORDA.PKG_VORDA.GET_NO_INSERT", 0, direito("no_insert"), true);
    conn.defineFunction("VORDA.PKG_VORDA.GET_NO_UPDATE", 0, direito("no_update"), true);
    conn.defineFunction("VORDA.PKG_VORDA.GET_NO_DELETE", 0, direito("no_delete"), true);

    // The user's text for a technical message: that of the first known fragment it
    // contains, else the message itself.
    conn.defineFunction("VORDA.PKG_ERRO.MENSAGEM_ERRO", 1, [](db::Connection& c, const Args& args) {
        const rtl::Variant& mensagem = arg(args, 0, "MENSAGEM_ERRO");
        if (mensagem.isNull()) return rtl::Variant();
        rtl::Variant conhecida = c.selectValue("SELECT mensagem FROM vorda.hostdb_mensagem_erro"
                                               " WHERE length(fragmento) > 0 AND instr(upper(?1), upper(fragmento)) > 0"
                                               " ORDER BY ordem LIMIT 1",
                                               {rtl::Variant(mensagem.toString())});
        return conhecida.isNull() ? rtl::Variant(mensagem.toString()) : conhecida;
    });

    // Accounting inconsistencies of this connection: the pending ones become recorded,
    // and clearing removes them all.
    conn.defineProcedure("VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
                         [state](db::Connection& c, Args&) {
                             c.exec("UPDATE vorda_fis.inconsistencia_contab_linhas SET pendente = 0"
                                    " WHERE id_conexao = ?1 AND pendente = 1",
                                    {rtl::Variant(state->id)});
                         });
    conn.defineProcedure("VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", [state](db::Connection& c,
                                                                                              Args&) {
        c.exec("DELETE FROM vorda_fis.inconsistencia_contab_linhas WHERE id_conexao = ?1", {rtl::Variant(state->id)});
    });

    conn.defineFunction("VORDA_MAT.CNPJ", 1, [](db::Connection&, const Args& args) {
        const rtl::Variant& cnpj = arg(args, 0, "CNPJ");
        return rtl::Variant(!cnpj.isNull() && cnpjValido(textOf(cnpj)) ? "S" : "N");
    });

    // Kilometres of asphalt ('A') or dirt road ('T') between a property and a company;
    // 0 when no distance is recorded for that company. The statements live as long as the
    // routine's definition, which the connection drops when it closes.
    conn.defineFunction("VORDA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL", 3,
                        [distancias = std::make_shared<Distancias>()](db::Connection& c, const Args& args) {
                            return (*distancias)(c, args);
                        });

    defineTextFunction(conn, "VORDA.SO_NUMERO", [](std::string_view s) { return soNumero(s); });
    defineTextFunction(conn, "VORDA.FORMATA_CPF", [](std::string_view s) { return formataCpf(s); });
    defineTextFunction(conn, "VORDA.FORMATA_CNPJ", [](std::string_view s) { return formataCnpj(s); });

    // One row of the integration log, stamped with the server's clock and the user.
    conn.defineProcedure("VORDA_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG", [](db::Connection& c, Args& args) {
        if (args.size() != 9)
            throw db::EDatabaseError("INSERIR_LOG: são esperados 9 parâmetros, recebidos " +
                                     std::to_string(args.size()));
        Args row;
        row.push_back(rtl::Variant(c.nextVal("VORDA_MAT.SQ_INTEGRACAO_LOG")));
        row.insert(row.end(), args.begin(), args.end());
        row.push_back(rtl::Variant::DateTime(c.serverNow()));
        row.push_back(rtl::Variant(c.session().userName));
        c.exec("INSERT INTO vorda_mat.integracao_log"
               " (id_integracao_log, id_integracao_recurso, identificador, chave, situacao,"
               "  json_envio, json_retorno, mensagem_retorno, resolve_pendencia,"
               "  id_velmarixapi_contingencia, data, usuario)"
               " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
               row);
    });
}

} // namespace hostdb::detail
