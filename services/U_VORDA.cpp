/*
 * Small look-ups run on the shared connection, next to helpers that work on user-interface
 * controls and on a query's current record. Each database routine creates its own query through
 * NovaQuery, so callers share no cursor, only the session and its current company. Names that
 * cannot be bound as parameters pass ExigeNomeSimples before they are joined into a statement,
 * while values are bound. Most look-ups let database errors reach the caller; LogotipoEmpresa
 * turns them into nullptr and ProximoSequencial into one fixed message.
 */
#include "services/U_VORDA.h"

#include "db/database.h"
#include "db/query.h"
#include "services/U_Datamodule_Library.h"

#include "rtl/errors.h"
#include "rtl/strings.h"

#include "ui/controls.h"
#include "ui/dbcontrols.h"

#include <QByteArray>
#include <QImage>
#include <QLineEdit>

#include <cctype>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace {

// A query of our own on the shared connection; freed (closed) on every way out.
std::unique_ptr<db::Query> NovaQuery() { return std::make_unique<db::Query>(kDatabaseName); }

// The cast is needed because isalpha is undefined for negative char values, which bytes of
// accented letters can be.
bool InicioNome(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool RestoNome(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '#'; }

// Names that the calling code splices into a statement: nothing but a plain name may pass,
// so that no text that reached a caller can change what the statement does.
void ExigeNomeSimples(const std::string& nome)
{
    if (!vorda_detail::NomeSimples(nome)) throw rtl::Exception("Nome inválido para o comando SQL: \"" + nome + "\"");
}

} // namespace

namespace vorda_detail {

// Each turn of the loop consumes one part. "VORDA_FIS.EMPRESA" passes with two parts, "A.B.C"
// fails on the third, and "A." fails because no letter follows the dot. An empty name fails at
// once.
bool NomeSimples(const std::string& nome)
{
    int partes = 0;
    size_t i = 0;
    for (;;) {
        if (i >= nome.size() || !InicioNome(nome[i])) return false;
        ++i;
        while (i < nome.size() && RestoNome(nome[i])) ++i;
        if (++partes > 2) return false;
        if (i == nome.size()) return true;
        if (nome[i] != '.') return false;
        ++i;
    }
}

void MontaBuscaCampo(db::Query& q, const std::string& Tabela, const std::string& Campo, const std::string& Chave,
                     const std::string& Condicao, const rtl::Variant& Valor)
{
    // All three names are checked before the query is touched, so a refused name leaves its SQL as
    // it was.
    ExigeNomeSimples(Tabela);
    ExigeNomeSimples(Campo);
    ExigeNomeSimples(Chave);
    q.SQL().Clear();
    q.SQL().Add("SELECT " + Campo + " FROM " + Tabela + " WHERE " + Chave + " = :1");
    // The parentheses keep an OR inside Condicao from bypassing the key test: "X = 1 OR Y = 2"
    // still applies only to rows that match the key.
    if (!Condicao.empty()) q.SQL().Add("AND (" + Condicao + ")");
    q.ParamByName("1").setAsString(Valor.toString());
}

} // namespace vorda_detail

std::string NomeEmpresa(double Codigo)
{
    if (Codigo <= 0) return "<Todas>";
    auto q = NovaQuery();
    q->SQL().Add("select RAZAO_SOCIAL NOME from VORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    q->ParamByName("empresa").setAsFloat(Codigo);
    q->Open();
    if (q->IsEmpty()) return {};
    return rtl::AnsiUpperCase(q->FieldByName("NOME").AsString());
}

std::unique_ptr<QImage> LogotipoEmpresa()
{
    try {
        auto q = NovaQuery();
        q->SQL().Add("SELECT LOGOTIPO FROM VORDA_FIS.EMPRESA");
        // The company comes from the session, so the result follows the last SetEmpresa on this
        // connection.
        q->SQL().Add(" WHERE CODIGO_EMPRESA = VORDA.PKG_VORDA.GET_EMPRESA");
        q->Open();
        if (q->IsEmpty()) return nullptr;
        const db::Field& logo = q->FieldByName("LOGOTIPO");
        if (logo.IsNull()) return nullptr;
        const std::string bytes = logo.AsBlob();
        auto imagem = std::make_unique<QImage>();
        // Data in a format Qt cannot decode counts as no logo.
        if (!imagem->loadFromData(QByteArray(bytes.data(), qsizetype(bytes.size()))) || imagem->isNull())
            return nullptr;
        return imagem;
    } catch (...) {
        // A missing logo must never stop a report or a form.
        return nullptr;
    }
}

std::string UsuarioBanco()
{
    auto q = NovaQuery();
    // USER is a reserved word in Oracle, so it can be a column alias only in quotes.
    q->SQL().Add("select user \"USER\" from dual");
    q->Open();
    return q->FieldByName("USER").AsString();
}

rtl::Variant BuscaCampo(const std::string& Tabela, const std::string& Campo, const std::string& Chave,
                        const std::string& Condicao, const rtl::Variant& Valor)
{
    auto q = NovaQuery();
    vorda_detail::MontaBuscaCampo(*q, Tabela, Campo, Chave, Condicao, Valor);
    q->Open();
    if (q->IsEmpty()) return rtl::Variant::Null();
    // The result is built before q is destroyed, so it does not depend on the open query.
    return q->Fields(0).Value();
}

rtl::Variant ValorConfig(const std::string& Coluna)
{
    ExigeNomeSimples(Coluna);
    auto q = NovaQuery();
    q->SQL().Add("SELECT " + Coluna + " FROM VORDA.CONFIG_VORDA");
    q->Open();
    if (q->IsEmpty()) return rtl::Variant::Null();
    return q->FieldByName(Coluna).Value();
}

rtl::Variant EmpresaAtual()
{
    auto q = NovaQuery();
    q->SQL().Add("select VORDA.PKG_VORDA.Get_Empresa EMPRESA from dual");
    q->Open();
    // A select from dual yields exactly one row, so no test for an empty result is needed.
    return rtl::Variant(q->FieldByName("EMPRESA").AsInteger());
}

double ProximoSequencial(const std::string& Sequencia)
{
    // Trimmed before the check, which would refuse a blank at either end.
    const std::string nome = rtl::Trim(Sequencia);
    try {
        ExigeNomeSimples(nome);
        auto q = NovaQuery();
        // Each successful call uses up a number; Oracle does not give it back on a rollback, so
        // gaps are normal.
        q->SQL().Add("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
        q->Open();
        return q->FieldByName("SEQUENCIAL").AsFloat();
    } catch (...) {
        // The cause is replaced, so a lost connection also reads as a missing sequence.
        throw rtl::Exception("Sequence " + nome + " não existe!");
    }
}

namespace {

bool De(const ui::Control& c, std::initializer_list<std::string_view> classes)
{
    // InheritsFrom also accepts descendants, so naming a base class covers the controls derived
    // from it.
    for (std::string_view n : classes)
        if (c.InheritsFrom(n)) return true;
    return false;
}

void SomenteLeitura(ui::Control& c, bool valor)
{
    // The wrapper classes are tried first and the bare Qt line edit last. A control that is none
    // of these is left unchanged.
    if (auto* edit = dynamic_cast<ui::Edit*>(&c)) edit->SetReadOnly(valor);
    else if (auto* dbEdit = dynamic_cast<ui::DBEdit*>(&c)) dbEdit->SetReadOnly(valor); // keeps its data link in step
    else if (auto* linha = qobject_cast<QLineEdit*>(c.widget())) linha->setReadOnly(valor);
}

} // namespace

void HabilitaControles(ui::Control& Controle, bool Habilita)
{
    for (ui::Control* filho : Controle.Controls()) {
        // Children are handled before the control itself, so a container that is also in the list
        // below gets both treatments.
        if (filho->InheritsFrom("TWinControl") && filho->ControlCount() > 0) HabilitaControles(*filho, Habilita);

        // This test must come first: both classes descend from TCustomEdit, and the list below
        // would disable them instead of making them read-only. The flag is inverted, as Habilita
        // false means read-only true.
        if (filho->InheritsFrom("TEdit") || filho->InheritsFrom("TDBEdit")) SomenteLeitura(*filho, !Habilita);
        else if (De(*filho, {"TCustomEdit", "TButton", "TSpeedButton", "TCustomRadioGroup", "TCheckBox", "TDBCheckBox",
                             "TcxRadioGroup", "TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox", "TcxGrid"}))
            filho->SetEnabled(Habilita);
    }
}

rtl::TDateTime DataHoraServidor()
{
    auto q = NovaQuery();
    q->SQL().Add("SELECT SYSDATE \"Data\" FROM DUAL");
    q->Open();
    return q->FieldByName("Data").AsDateTime();
}

bool RegistroAlterado(const db::Query* Query)
{
    if (!Query || !Query->Active() || Query->CurrentRow() < 0) return false;
    const db::DataSetState estado = Query->State();
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const db::Field& campo = Query->Fields(i);
        // Blobs are judged by their modified flag in every state, without comparing their
        // contents.
        if (campo.IsBlob()) {
            if (campo.Modified()) return true;
        } else if (estado == db::DataSetState::Edit) {
            // Compared as text, so a value changed from 10 to 12 and back to 10 counts as
            // unchanged.
            if (campo.NewValue().toString() != campo.OldValue().toString()) return true;
        } else if (estado == db::DataSetState::Insert) {
            // A field filled by a default counts too, even if the user typed nothing.
            if (!campo.IsNull()) return true;
        }
    }
    return false;
}

std::string SubstituiTexto(const std::string& Texto, const std::string& Antigo, const std::string& Novo)
{
    return rtl::StringReplaceAll(Texto, Antigo, Novo);
}

int EntidadeAtiva(double IdEntidade)
{
    auto q = NovaQuery();
    q->SQL().Add(" select ativa ");
    q->SQL().Add("   from vorda_ven.entidade ");
    q->SQL().Add("  where id_entidade = :id_entidade ");
    q->ParamByName("id_entidade").setAsFloat(IdEntidade);
    q->Open();
    // No row gives the same 0 as a stored 0, so callers cannot tell an unknown entity from that
    // value.
    if (q->IsEmpty()) return 0;
    return int(q->FieldByName("ativa").AsInteger());
}

void OrganizaBotoes(ui::Control& Barra)
{
    const std::vector<ui::Control*> controles = Barra.Controls();
    const int n = int(controles.size());
    // A tool bar keeps positions set between BeginUpdate and EndUpdate as given.
    auto* barra = dynamic_cast<ui::ToolBar*>(&Barra);
    if (barra) barra->BeginUpdate();
    int x = 0;
    // One pass per tag from 0 to n-1. Widths 20, 30 and 20 with tags 2, 0 and 1 put the second
    // control at 0, the third at 30 and the first at 50.
    for (int t = 0; t < n; ++t) {
        for (ui::Control* c : controles) {
            if (c->Tag != t) continue;
            if (c->Visible()) {
                c->SetLeft(x);
                x += c->Width();
            }
            // The first control with the tag claims it, even when invisible; a later one with the
            // same tag keeps its place.
            break;
        }
    }
    if (barra) barra->EndUpdate();
}

void LeParametrosSessao(std::string& Texto)
{
    static constexpr std::string_view kMarca = "*BDE*";
    auto q = NovaQuery();
    // In LIKE the asterisks are ordinary characters and only the percent sign is a wildcard.
    q->SQL().Add("select * from vorda.vorda_session where name like '*BDE*%' order by n_value");
    q->Open();
    std::string linhas;
    bool primeira = true;
    for (; !q->Eof(); q->Next()) {
        // The separator goes before each line but the first, so the text does not end in CR LF.
        if (!primeira) linhas += "\r\n";
        primeira = false;
        // A row named "*BDE*LANG" with c_value "PT" becomes "LANG=PT".
        linhas += SubstituiTexto(q->FieldByName("name").AsString(), std::string(kMarca), "") + "=" +
                  q->FieldByName("c_value").AsString();
    }
    // The same query object is reused, so the cursor is closed and the old text cleared before the
    // delete.
    q->Close();
    q->SQL().Clear();
    q->SQL().Add("delete vorda.vorda_session where name like '*BDE*%'");
    q->ExecSQL();
    // Assigned last, so a failed read or delete leaves the caller's text untouched. With no
    // matching rows it becomes empty.
    Texto = linhas;
}
