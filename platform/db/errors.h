#pragma once
#include "rtl/errors.h"

#include <string>

namespace db {

// What a person reads when a statement waited longer than its limit for another
// workstation's lock; the same action can be tried again.
inline constexpr const char* kRegistroEmUso =
    "Registro ou tabela em uso por outro usuário. Aguarde um instante e tente novamente.";

// A text holding a NUL: PostgreSQL cannot store one (it would keep only what stands before it),
// so neither engine is given one.
inline constexpr const char* kCaractereNulo = "O comando contém um caractere nulo, que o banco de dados não aceita.";

// A failure reported by the database: the backend's message and the statement that caused it.
// The statement is already cleared of secrets (role passwords never appear).
class EDatabaseError : public rtl::Exception {
public:
    explicit EDatabaseError(const std::string& message, const std::string& statement = {}, int code = 0)
        : rtl::Exception(statement.empty() ? message : message + "\nSQL: " + statement), message_(message),
          statement_(statement), code_(code)
    {}

    const std::string& message() const { return message_; } // backend text only
    const std::string& statement() const { return statement_; }
    int code() const { return code_; } // SQLite extended result code, 0 when not from SQLite

private:
    std::string message_;
    std::string statement_;
    int code_;
};

// No session could be opened on a database server: the statement is the server's address (host,
// port and database, never the password) and the reason is the client library's own text.
class EConnectError : public EDatabaseError {
public:
    EConnectError(const std::string& reason, const std::string& address)
        : EDatabaseError("Cannot connect to the database server: " + reason, address), reason_(reason)
    {}
    const std::string& reason() const { return reason_; }
    const std::string& address() const { return statement(); }

private:
    std::string reason_;
};

} // namespace db
