#pragma once
// Shared helper routines of the module: small look-ups on the shared connection
// (kDatabaseName), a few text and user-interface helpers, and the reading of the host's
// session parameters. Every routine that touches the database makes its own query on the
// shared connection and frees it before returning, also on error.
#include "services/ValidaInscricaoEstadual.h"

#include "rtl/datetime.h"
#include "rtl/variant.h"

#include <memory>
#include <string>

class QImage;

namespace db {
class Query;
}
namespace ui {
class Control;
}

// Legal name of a company, upper case; "<Todas>" for a code <= 0 (no query then); empty
// when no company has the code.
std::string NomeEmpresa(double Codigo);

// Logo of the session's current company, or nullptr when there is none or anything fails
// (database or image format). The caller owns the image.
std::unique_ptr<QImage> LogotipoEmpresa();

// The database login of the session.
std::string UsuarioBanco();

// First column of the first row of "SELECT Campo FROM Tabela WHERE Chave = :1
// [AND (Condicao)]", the key bound as text; Null when no row matches. Tabela, Campo and Chave
// must be plain (optionally qualified) names, else rtl::Exception; Condicao is SQL written
// by the calling code.
rtl::Variant BuscaCampo(const std::string& Tabela, const std::string& Campo, const std::string& Chave,
                        const std::string& Condicao, const rtl::Variant& Valor);

// A column of the core configuration row; Null when the table has no row. Coluna must be a
// plain name, else rtl::Exception.
rtl::Variant ValorConfig(const std::string& Coluna);

// The session's current company code, as an integer.
rtl::Variant EmpresaAtual();

// Next value of an Oracle sequence (name trimmed; schema-qualified names allowed). Any
// failure, a refused name included, raises "Sequence <name> não existe!".
double ProximoSequencial(const std::string& Sequencia);

// Enables or disables, recursively, the child controls of Controle: single-line edits
// become read-only, other edits, buttons, check boxes, radio groups, date edits, lookup
// combos and grids disabled; labels and containers keep their state.
void HabilitaControles(ui::Control& Controle, bool Habilita);

// The database server's clock.
rtl::TDateTime DataHoraServidor();

// Whether the current record of Query holds a change: a modified blob, in edit state a
// field whose text differs from what was read, in insert state a field that is not null.
// False for nullptr, a closed query or one without a current record.
bool RegistroAlterado(const db::Query* Query);

// Replaces every occurrence of Antigo by Novo, left to right, without rescanning what was
// inserted. An empty Antigo leaves the text unchanged.
std::string SubstituiTexto(const std::string& Texto, const std::string& Antigo, const std::string& Novo);

// Column ATIVA of the entity; 0 when no entity has the id.
int EntidadeAtiva(double IdEntidade);

// Lays the bar's controls out left to right by their Tag (0 first); invisible ones take no
// room; controls with a tag outside 0..n-1 or a tag already taken are not moved.
void OrganizaBotoes(ui::Control& Barra);

// Reads the session rows the host wrote ("*BDE*" + parameter name), in n_value order, into
// "name=value" lines joined with CR LF (the marker removed from the names), then deletes them.
void LeParametrosSessao(std::string& Texto);

// IIf(Condicao, SeVerdadeiro, SeFalso): copy of one of the two values by the condition's
// Boolean value; a condition that is no Boolean raises rtl::EVariantError.
using rtl::IIf;

namespace vorda_detail {
// The text BuscaCampo sends, as SQL lines (checked names; raises rtl::Exception otherwise).
void MontaBuscaCampo(db::Query& q, const std::string& Tabela, const std::string& Campo, const std::string& Chave,
                     const std::string& Condicao, const rtl::Variant& Valor);
// A plain name: one or two dot-separated parts, each a letter followed by letters, digits,
// '_', '$' or '#'.
bool NomeSimples(const std::string& nome);
} // namespace vorda_detail
