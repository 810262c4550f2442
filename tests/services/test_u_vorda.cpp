// Shared helper routines on a real host database (fresh in-memory per test) and real
// widgets (offscreen).
#include "services/U_VORDA.h"

#include "db/db.h"
#include "db_fixture.h"
#include "hostdb.h"

#include "rtl/datetime.h"
#include "rtl/errors.h"

#include "ui/controls.h"
#include "ui/dbcontrols.h"
#include "ui/dbgrid.h"
#include "ui/form.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using rtl::Variant;

// A host database with the component "Data_Base" attached to it.
class VordaDb : public uitest::UiDbTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because install works on the connection that the base class
        // holds.
        UiDbTest::SetUp();
        hostdb::install(*conn);
    }

    void exec(const std::string& sql, const db::Args& args = {}) { conn->exec(sql, args); }
    // Reads a single value, so the statement has to yield one, as a SELECT COUNT(*) does.
    int64_t count(const std::string& sql) { return conn->selectValue(sql).toInt64(); }
};

// Turns a call into the text of its exception so that messages can be compared as strings. A call
// that raises nothing gives "(no error)", which then fails the comparison visibly.
std::string Mensagem(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// ---------------------------------------------------------------- NomeEmpresa

TEST_F(VordaDb, NomeEmpresa)
{
    // The mixed-case name with an accent shows that upper-casing reaches beyond ASCII: "í" has to
    // become "Í".
    exec("INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (7, 'Frigorífico Vale Ltda')");
    EXPECT_EQ(NomeEmpresa(7), "FRIGORÍFICO VALE LTDA");
    // An unknown company gives an empty text, not an error.
    EXPECT_EQ(NomeEmpresa(8), "");
}

// ---------------------------------------------------------------- BuscaCampo

TEST_F(VordaDb, BuscaCampoBuildsTheStatement)
{
    db::Query q("Data_Base");
    // Only the text and the parameter are prepared; the query is not run. The names go into the
    // statement in the case given, while the key value is bound as text, so the integer 12 becomes
    // "12".
    vorda_detail::MontaBuscaCampo(q, "VORDA_FIN.CEP", "Logradouro", "CEP", "", Variant(12));
    ASSERT_EQ(q.SQL().Count(), 1u);
    EXPECT_EQ(q.SQL()[0], "SELECT Logradouro FROM VORDA_FIN.CEP WHERE CEP = :1");
    EXPECT_EQ(q.ParamByName("1").DataType(), db::FieldType::String);
    EXPECT_EQ(q.ParamByName("1").Value(), Variant("12"));

    vorda_detail::MontaBuscaCampo(q, "vorda_fin.cep", "bairro", "cep", "bairro like 'C%'", Variant(3.5));
    // Two lines, not three: the second call replaces the statement of the first. The extra
    // condition stands in parentheses, so an OR inside it could not loosen the key comparison.
    ASSERT_EQ(q.SQL().Count(), 2u);
    EXPECT_EQ(q.SQL()[0], "SELECT bairro FROM vorda_fin.cep WHERE cep = :1");
    EXPECT_EQ(q.SQL()[1], "AND (bairro like 'C%')");
    EXPECT_EQ(q.ParamByName("1").Value(), Variant("3,5")); // the module's number format
}

TEST_F(VordaDb, BuscaCampo)
{
    exec("INSERT INTO vorda_fin.cep (cep, logradouro, bairro) VALUES ('12', 'RUA DOZE', 'CENTRO')");
    // This row exists but has no street, which lets the cases below tell a null column from a
    // missing row at the source.
    exec("INSERT INTO vorda_fin.cep (cep, logradouro, bairro) VALUES ('13', NULL, 'NORTE')");
    exec("INSERT INTO vorda_fin.cidade (id_cidade, descricao, uf) VALUES (5, 'MARABÁ', 'PA')");

    struct Caso {
        const char *tabela, *campo, *chave, *condicao;
        Variant valor, esperado;
    };
    const Caso casos[] = {
        {"VORDA_FIN.CEP", "Logradouro", "CEP", "", Variant(12), Variant("RUA DOZE")},
        {"VORDA_FIN.CEP", "Logradouro", "CEP", "", Variant(12.0), Variant("RUA DOZE")}, // text "12"
        {"VORDA_FIN.CEP", "Logradouro", "CEP", "", Variant("12"), Variant("RUA DOZE")},
        {"VORDA_FIN.CEP", "Logradouro", "CEP", "", Variant("99"), Variant()}, // no row
        {"VORDA_FIN.CEP", "Logradouro", "CEP", "", Variant("13"), Variant()}, // null column
        {"vorda_fin.cep", "bairro", "cep", "bairro = 'CENTRO'", Variant(12), Variant("CENTRO")},
        {"vorda_fin.cep", "bairro", "cep", "bairro = 'NORTE'", Variant(12), Variant()},
        {"VORDA_FIN.CIDADE", "DESCRICAO", "ID_CIDADE", "", Variant("5"), Variant("MARABÁ")},
    };
    // A missing row and a null column both give the null Variant, so a caller cannot tell them
    // apart. Key and condition must both hold: key 12 with bairro = 'NORTE' finds nothing although
    // each matches a row.
    for (const Caso& c : casos)
        EXPECT_EQ(BuscaCampo(c.tabela, c.campo, c.chave, c.condicao, c.valor), c.esperado)
            << c.tabela << " " << c.campo << " " << c.valor.toString() << " " << c.condicao;

    // Database errors reach the caller.
    EXPECT_THROW(BuscaCampo("VORDA_FIN.CEP", "NAO_EXISTE", "CEP", "", Variant(12)), db::EDatabaseError);
}

TEST_F(VordaDb, RefusedNames)
{
    exec("INSERT INTO vorda.config_vorda (validar_cnpj_cpf) VALUES (1)");
    // Covers the ways a name can be malformed: empty, blanks at the ends, operators or comment
    // marks, quotes, a leading digit or underscore, an accented letter, an empty part around the
    // dot, and more than one dot.
    const char* ruins[] = {
        "",        " CEP",  "CEP ",  "CEP;DELETE FROM X", "CEP = CEP OR 1", "1CEP", "A.B.C", "A..B", ".A", "A.",
        "\"CEP\"", "CEP--", "CEP/*", "(SELECT 1)",        "_CEP",           "CÉP",
    };
    for (const char* r : ruins) {
        // Each bad name is tried in one position at a time with the other two names valid, so a
        // missing check on the table, the field or the key cannot hide behind another.
        EXPECT_THROW(BuscaCampo(r, "LOGRADOURO", "CEP", "", Variant(1)), rtl::Exception) << r;
        EXPECT_THROW(BuscaCampo("VORDA_FIN.CEP", r, "CEP", "", Variant(1)), rtl::Exception) << r;
        EXPECT_THROW(BuscaCampo("VORDA_FIN.CEP", "LOGRADOURO", r, "", Variant(1)), rtl::Exception) << r;
        EXPECT_THROW(ValorConfig(r), rtl::Exception) << r;
        EXPECT_FALSE(vorda_detail::NomeSimples(r)) << r;
    }
    // Accepted names start with a letter and go on with letters, digits, "_", "$" or "#"; one dot
    // may separate a schema from the name.
    const char* bons[] = {"CEP", "cep", "VORDA_FIN.CEP", "A1", "SQ_X$", "X#Y", "vorda_pec.SQ_PROPRIEDADE_RURAL"};
    for (const char* b : bons) EXPECT_TRUE(vorda_detail::NomeSimples(b)) << b;

    // The message quotes the whole refused name, so the user sees exactly what was rejected.
    EXPECT_EQ(Mensagem([] { ValorConfig("1 FROM DUAL UNION SELECT USER"); }),
              "Nome inválido para o comando SQL: \"1 FROM DUAL UNION SELECT USER\"");
}

// ---------------------------------------------------------------- ValorConfig

TEST_F(VordaDb, ValorConfig)
{
    EXPECT_TRUE(ValorConfig("VALIDAR_CNPJ_CPF").isNull()); // no row
    exec("INSERT INTO vorda.config_vorda (utiliza_webservice_cep, validar_cnpj_cpf, mascara_cnpj)"
         " VALUES (1, NULL, '99.999.999/9999-99')");
    EXPECT_EQ(ValorConfig("UTILIZA_WEBSERVICE_CEP").toInt(), 1);
    EXPECT_EQ(ValorConfig("utiliza_webservice_cep").toInt(), 1);
    // Null again, but now the row exists and its column is null; the first check got null because
    // there was no row.
    EXPECT_TRUE(ValorConfig("VALIDAR_CNPJ_CPF").isNull());
    EXPECT_EQ(ValorConfig("MASCARA_CNPJ"), Variant("99.999.999/9999-99"));
    // "NAO_HA" is a well-formed name and passes the name check, so this error comes from the
    // database, unlike those in RefusedNames.
    EXPECT_THROW(ValorConfig("NAO_HA"), db::EDatabaseError);
}

// ---------------------------------------------------------------- ProximoSequencial

TEST_F(VordaDb, ProximoSequencial)
{
    // The first number serves as the base, so the test does not depend on where the sequence
    // starts. Blanks around the name are trimmed.
    const double primeiro = ProximoSequencial("  SQ_CIDADE  ");
    // One more than the base proves that the name without a schema and the one with VORDA_FIN
    // reach the same sequence.
    EXPECT_EQ(ProximoSequencial("VORDA_FIN.SQ_CIDADE"), primeiro + 1);
    EXPECT_EQ(ProximoSequencial("\tvorda_fin.sq_cidade "), primeiro + 2);
    EXPECT_GT(ProximoSequencial("VORDA_PEC.SQ_PROPRIEDADE_RURAL"), 0);

    struct Caso {
        const char *nome, *mensagem;
    };
    // The messages carry the trimmed name, and an empty name leaves two blanks in a row in the
    // text. The name with ".NEXTVAL, 1 X" gets the same message as a sequence that is merely
    // missing.
    const Caso casos[] = {
        {"  SQ_NAO_EXISTE ", "Sequence SQ_NAO_EXISTE não existe!"},
        {"VORDA_PEC.SQ_NADA", "Sequence VORDA_PEC.SQ_NADA não existe!"},
        {" SQ_CIDADE.NEXTVAL, 1 X FROM DUAL --", "Sequence SQ_CIDADE.NEXTVAL, 1 X FROM DUAL -- não existe!"},
        {"", "Sequence  não existe!"},
    };
    for (const Caso& c : casos) EXPECT_EQ(Mensagem([&] { ProximoSequencial(c.nome); }), c.mensagem);
    // A NUL in the name is shown, and the message is not cut at it.
    EXPECT_EQ(Mensagem([&] { ProximoSequencial(std::string("SQ\0X", 4)); }), "Sequence SQ\\0X não existe!");

    // A refused name asks the database nothing: the sequence did not move.
    EXPECT_EQ(ProximoSequencial("SQ_CIDADE"), primeiro + 3);
}

// ---------------------------------------------------------------- session look-ups

TEST_F(VordaDb, EmpresaAtual)
{
    EXPECT_EQ(EmpresaAtual(), Variant(int64_t(1))); // the stand-in's default company
    db::Query q("Data_Base");
    q.SQL().Add("BEGIN VORDA.PKG_VORDA.SET_EMPRESA(:empresa); END;");
    // The company goes in as the float 23 and is expected back as an integer Variant, so the check
    // below looks at the type as well as the value.
    q.ParamByName("empresa").setAsFloat(23);
    q.ExecSQL();
    const Variant e = EmpresaAtual();
    EXPECT_EQ(e.type(), Variant::Type::Int);
    EXPECT_EQ(e.toInt(), 23);
}

TEST_F(VordaDb, DataHoraServidorAndUsuarioBanco)
{
    // A TDateTime counts days, so the time is a fraction of one: 14:05:09 is 50709 seconds, and
    // 50709 / 86400 is about 0.587.
    const rtl::TDateTime agora = rtl::EncodeDate(2024, 3, 15) + (14 * 3600 + 5 * 60 + 9) / 86400.0;
    conn->setServerClock([agora] { return agora; });
    // The tolerance of 1e-6 days is roughly 0.09 seconds, enough for rounding on the way through
    // the database but less than one second.
    EXPECT_NEAR(DataHoraServidor(), agora, 1e-6);

    conn->session().userName = "JOAO_SILVA";
    EXPECT_EQ(UsuarioBanco(), "JOAO_SILVA");
}

TEST_F(VordaDb, EntidadeAtiva)
{
    exec("INSERT INTO vorda_ven.entidade (id_entidade, codigo_entidade, tipo_entidade, nome, ativa)"
         " VALUES (10, 100, 'F', 'ATIVA', 1), (11, 110, 'J', 'INATIVA', 0)");
    struct Caso {
        double id;
        int esperado;
    };
    // Id 12 has no row and gives 0, the same answer as the inactive entity 11.
    for (const Caso& c : {Caso{10, 1}, Caso{11, 0}, Caso{12, 0}}) EXPECT_EQ(EntidadeAtiva(c.id), c.esperado) << c.id;

    // A value that is no integer raises the conversion error.
    exec("INSERT INTO vorda_ven.entidade (id_entidade, codigo_entidade, tipo_entidade, nome, ativa)"
         " VALUES (13, 130, 'F', 'TEXTO', 'S')");
    EXPECT_THROW(EntidadeAtiva(13), rtl::EConvertError);
}

// ---------------------------------------------------------------- LogotipoEmpresa

QByteArray Imagem(int w, int h, const char* formato)
{
    // QImage leaves its pixels uninitialized, so the fill that follows is needed for defined
    // content.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore holds the complete encoded picture
    // once save returns.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, formato);
    return bytes;
}

TEST_F(VordaDb, LogotipoEmpresa)
{
    // Company 1 is the session's current company.
    EXPECT_EQ(LogotipoEmpresa(), nullptr); // no company row
    exec("INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM')");
    EXPECT_EQ(LogotipoEmpresa(), nullptr); // null logo

    // Stores the bytes with their explicit length, because encoded pictures can contain zero bytes
    // and would be cut short if treated as a C string.
    auto grava = [&](const QByteArray& bytes) {
        exec("UPDATE vorda_fis.empresa SET logotipo = ?1 WHERE codigo_empresa = 1",
             {Variant::Blob(std::string(bytes.constData(), size_t(bytes.size())))});
    };
    grava("not a picture at all");
    // Bytes that cannot be decoded count as no logo; they do not raise.
    EXPECT_EQ(LogotipoEmpresa(), nullptr);

    struct Caso {
        const char* formato;
        int w, h;
    };
    // The two cases differ in size as well as format, so a picture left over from the first could
    // not pass for the second.
    for (const Caso& c : {Caso{"BMP", 5, 3}, Caso{"PNG", 6, 4}}) {
        grava(Imagem(c.w, c.h, c.formato));
        std::unique_ptr<QImage> logo = LogotipoEmpresa();
        // Fatal, because the pointer is dereferenced right after.
        ASSERT_NE(logo, nullptr) << c.formato;
        EXPECT_EQ(logo->size(), QSize(c.w, c.h)) << c.formato;
    }

    // Another company's logo is not the current one's.
    exec("UPDATE vorda.hostdb_parametro SET valor = '2' WHERE nome = 'EMPRESA_PADRAO'");
    // The default company is now 2, which has no row, so the result is null although company 1
    // still has its picture stored.
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
}

// Without the shared connection (no component named "Data_Base"): the routines that need
// no query answer, the others raise.
TEST(VordaWithoutDatabase, WhatTheRoutinesAnswer)
{
    struct Case {
        const char* name;
        // Each call is wrapped to return text, which lets results of different types, and error
        // messages, share one table.
        std::function<std::string()> call;
        std::string expected;
    };
    // Zero and negative codes, even -0.5, mean all companies and are answered without a query,
    // while 1 needs the database and raises. ProximoSequencial reports the missing connection with
    // its own message about the sequence, and LogotipoEmpresa turns it into a null result.
    const Case cases[] = {
        {"NomeEmpresa(0)", [] { return NomeEmpresa(0); }, "<Todas>"},
        {"NomeEmpresa(-1)", [] { return NomeEmpresa(-1); }, "<Todas>"},
        {"NomeEmpresa(-0.5)", [] { return NomeEmpresa(-0.5); }, "<Todas>"},
        {"NomeEmpresa(1)", [] { return Mensagem([] { NomeEmpresa(1); }); }, "Database 'Data_Base' not found"},
        {"ProximoSequencial", [] { return Mensagem([] { ProximoSequencial(" SQ_CIDADE "); }); },
         "Sequence SQ_CIDADE não existe!"},
        {"LogotipoEmpresa", [] { return std::string(LogotipoEmpresa() ? "a picture" : "nil"); }, "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
}

// ---------------------------------------------------------------- LeParametrosSessao

TEST_F(VordaDb, LeParametrosSessao)
{
    // These two pairs come back in the text below, so they are read as marked rows, placed between
    // the rows with n_value -5 and 50.
    hostdb::writeSession(*conn, {{"LANGUAGE", "2"}, {"DEFAULT COMPANY", "3"}});
    const char* ins = "INSERT INTO vorda.vorda_session (name, n_value, c_value) VALUES (?1, ?2, ?3)";
    exec(ins, {Variant("X*BDE*MEIO"), Variant(0), Variant("fica")});        // marker only in the middle
    exec(ins, {Variant("*BDE*A*BDE*B"), Variant(-5), Variant("primeiro")}); // marker twice, lowest n_value
    exec(ins, {Variant("*bde*MINUSCULO"), Variant(1), Variant("fica")});    // the marker's case matters
    exec(ins, {Variant("*BDE*VAZIO"), Variant(50), Variant()});

    // The old content has to vanish: the text is replaced, not appended to.
    std::string texto = "anterior";
    LeParametrosSessao(texto);
    // The lines follow n_value and are joined by CR LF, with none after the last. Each marker is
    // removed from a name, so "*BDE*A*BDE*B" becomes "AB", and a null value leaves the bare
    // "VAZIO=".
    EXPECT_EQ(texto, "AB=primeiro\r\nLANGUAGE=2\r\nDEFAULT COMPANY=3\r\nVAZIO=");

    // Only the marked rows are gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda.vorda_session"), 2);
    // One of the two rows left; the other is the one with the lower-case marker. Reading consumes
    // the marked rows, which is why the second call below finds nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vorda.vorda_session WHERE name LIKE 'X*BDE*MEIO'"), 1);

    // Nothing left: empty text.
    LeParametrosSessao(texto);
    EXPECT_EQ(texto, "");
}

// ---------------------------------------------------------------- RegistroAlterado

TEST_F(VordaDb, RegistroAlterado)
{
    exec("INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social, cgc, logotipo) VALUES (1, 'UM', NULL, NULL)");
    db::Query q("Data_Base");
    q.SQL().Add("select codigo_empresa, razao_social, cgc, logotipo from vorda_fis.empresa where codigo_empresa = :c");
    q.ParamByName("c").setAsFloat(1);
    q.setCachedUpdates(true); // editable; nothing is applied

    // A null dataset is a permitted argument and counts as unchanged.
    EXPECT_FALSE(RegistroAlterado(nullptr));
    EXPECT_FALSE(RegistroAlterado(&q)); // closed

    q.Open();
    EXPECT_FALSE(RegistroAlterado(&q)); // browse

    q.Edit();
    // Edit state alone is no change; a field has to differ from its stored value.
    EXPECT_FALSE(RegistroAlterado(&q));
    q.FieldByName("razao_social").setAsString("UM"); // same value again
    q.FieldByName("codigo_empresa").setAsFloat(1.0);
    q.FieldByName("cgc").setAsString(""); // null stays null
    EXPECT_FALSE(RegistroAlterado(&q));
    q.FieldByName("razao_social").setAsString("um"); // case counts
    EXPECT_TRUE(RegistroAlterado(&q));
    // Putting the old value back undoes the change, so the answer rests on comparing values, not
    // on whether a field was assigned. The blob further down is the exception.
    q.FieldByName("razao_social").setAsString("UM");
    EXPECT_FALSE(RegistroAlterado(&q));
    q.FieldByName("cgc").setAsString("11.222.333/0001-81");
    EXPECT_TRUE(RegistroAlterado(&q));
    // Leaves edit state and drops the pending values, so the next step starts from the stored
    // record.
    q.Cancel();

    q.Edit();
    q.FieldByName("logotipo").setAsBlob(""); // a blob assignment counts even without a change
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();
    EXPECT_FALSE(RegistroAlterado(&q));

    q.Insert();
    EXPECT_FALSE(RegistroAlterado(&q)); // nothing set yet
    q.FieldByName("cgc").setAsString("X");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();

    // Open but no current record; then a new record in that empty result.
    q.Close();
    // The parameter is changed while the query is closed and takes effect on reopening. No company
    // 99 exists, so the result is empty.
    q.ParamByName("c").setAsFloat(99);
    q.Open();
    EXPECT_FALSE(RegistroAlterado(&q));
    q.Insert();
    EXPECT_FALSE(RegistroAlterado(&q));
    q.FieldByName("razao_social").setAsString("NOVA");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();
    EXPECT_FALSE(RegistroAlterado(&q));
}

// ---------------------------------------------------------------- pure helpers

TEST(Vorda, SubstituiTexto)
{
    struct Caso {
        const char *texto, *antigo, *novo, *esperado;
    };
    // In the first case "aa" matches at the start and gives "a", then the remaining "a" is copied,
    // which makes "aa"; scanning the output again would shrink it to "a". An empty search text
    // leaves the input as it is.
    const Caso casos[] = {
        {"aaa", "aa", "a", "aa"}, // no rescanning
        {"abcabc", "b", "XbX", "aXbXcaXbXc"},
        {"abc", "", "X", "abc"},
        {"", "a", "b", ""},
        {"*BDE*A*BDE*B", "*BDE*", "", "AB"},
        {"ação", "ç", "c", "acão"},
        {"xyz", "Y", "_", "xyz"}, // case-sensitive
    };
    for (const Caso& c : casos) EXPECT_EQ(SubstituiTexto(c.texto, c.antigo, c.novo), c.esperado) << c.texto;
}

TEST(Vorda, IIf)
{
    // The condition is converted to a boolean first: 0 and the text "False" both choose the last
    // argument.
    EXPECT_EQ(IIf(Variant(true), Variant("S"), Variant(1)), Variant("S"));
    EXPECT_EQ(IIf(Variant(0), Variant("S"), Variant(1)), Variant(1));
    EXPECT_EQ(IIf(Variant("False"), Variant(), Variant(2.5)), Variant(2.5));
    // Null is not taken as false: it raises, as does a text that is no boolean.
    EXPECT_THROW(IIf(Variant(), Variant(1), Variant(2)), rtl::EVariantError);
    EXPECT_THROW(IIf(Variant("talvez"), Variant(1), Variant(2)), rtl::EVariantError);
}

// ---------------------------------------------------------------- user-interface helpers

// Stand-ins for control kinds the rules name that the toolkit layer does not offer.
template <class W>
class Simulado : public ui::ControlOf_<W> {
public:
    // The first name is the control's own class, the rest its ancestors. The list must not be
    // empty, because ClassName reads its front element.
    Simulado(ui::Component* owner, QWidget* parent, std::vector<const char*> classes)
        : ui::ControlOf_<W>(owner, parent), classes_(std::move(classes))
    {}
    const char* ClassName() const override { return classes_.front(); }
    // Answers from the given list alone and does not ask the base class, so a name left out of the
    // list is denied even if the real base would confirm it.
    bool InheritsFrom(std::string_view n) const override
    {
        for (const char* c : classes_)
            if (ui::SameText(c, n)) return true;
        return false;
    }

private:
    // Holds the pointers without copying the characters, so the names must outlive the control, as
    // string literals do.
    std::vector<const char*> classes_;
};

class VordaUi : public uitest::UiTest {};

TEST_F(VordaUi, OrganizaBotoes)
{
    auto* form = ui::CreateForm<ui::Form>(&ui::App());
    auto* barra = new ui::ToolBar(form, form);
    barra->SetWidth(400);

    struct Botao {
        int tag, largura;
        bool visivel;
        // The expected left edge; a negative value means the button must stay where it was.
        int esquerda;
    };
    struct Caso {
        const char* nome;
        std::vector<Botao> botoes;
    };
    // Places go by tag and add up the widths of the visible buttons before. In the first case tag
    // 0 starts at 0 with width 20, tag 1 at 20 with width 30, and tag 2 at 50. A tag must lie
    // below the number of buttons, so with two buttons tag 2 is already out of range.
    const Caso casos[] = {
        {"tags 2 0 1", {{2, 10, true, 50}, {0, 20, true, 0}, {1, 30, true, 20}}},
        {"tags 1 0", {{1, 20, true, 10}, {0, 10, true, 0}}},
        {"hidden takes no room", {{0, 10, true, 0}, {1, 15, false, -1}, {2, 30, true, 10}}},
        // tag 5 is outside 0..2 and the second tag 0 is taken: neither moves
        {"not moved", {{5, 10, true, -1}, {0, 20, true, 0}, {0, 25, true, -1}}},
        {"tag equal to the count", {{2, 10, true, -1}, {0, 20, true, 0}}},
    };
    for (const Caso& c : casos) {
        // Removes the buttons of the previous case, since their number and tags would otherwise
        // count in this one.
        for (ui::Control* old : barra->Controls()) old->Free();
        std::vector<ui::SpeedButton*> botoes;
        int antes = 300;
        for (const Botao& b : c.botoes) {
            auto* sb = new ui::SpeedButton(form, barra);
            sb->SetWidth(b.largura);
            sb->Tag = b.tag;
            // Starting places from 300 upward lie well beyond the expected ones, the largest of
            // which is 50, so a button that was wrongly moved or left alone shows.
            sb->widget()->move(antes, 0); // a place no rule gives
            antes += 1;
            if (!b.visivel) sb->SetVisible(false);
            botoes.push_back(sb);
        }
        std::vector<int> inicio;
        // Read back from the controls just before the call, so the unmoved buttons are compared
        // with their actual position.
        for (auto* sb : botoes) inicio.push_back(sb->Left());

        OrganizaBotoes(*barra);
        for (size_t i = 0; i < botoes.size(); ++i) {
            const int esperado = c.botoes[i].esquerda < 0 ? inicio[i] : c.botoes[i].esquerda;
            EXPECT_EQ(botoes[i]->Left(), esperado) << c.nome << " #" << i;
        }
    }
}

TEST_F(VordaUi, HabilitaControles)
{
    auto* form = ui::CreateForm<ui::Form>(&ui::App());
    auto* painel = new ui::Panel(form, form);
    auto* edit = new ui::Edit(form, painel);
    auto* memo = new ui::Memo(form, painel);
    auto* botao = new ui::Button(form, painel);
    auto* speed = new ui::SpeedButton(form, painel);
    auto* check = new ui::CheckBox(form, painel);
    auto* radio = new ui::RadioGroup(form, painel);
    auto* rotulo = new ui::Label(form, painel);
    auto* interno = new ui::Panel(form, painel);
    auto* editInterno = new ui::Edit(form, interno);
    // The group lies in a panel within a panel, so its button and date edit are reached only if
    // the walk goes down through every level.
    auto* grupo = new ui::GroupBox(form, interno);
    auto* botaoNoGrupo = new ui::Button(form, grupo);
    auto* combo = new ui::ComboBox(form, painel); // no rule names it
    auto* dbCombo = new ui::DBComboBox(form, painel);
    auto* dbGrid = new ui::DBGrid(form, painel);
    auto* dbEdit = new ui::DBEdit(form, painel);
    auto* dbMemo = new ui::DBMemo(form, painel);
    auto* dbCheck = new ui::DBCheckBox(form, painel);
    auto* dbRadio = new ui::DBRadioGroup(form, painel);
    auto* lookup = new ui::DBLookupComboBox(form, painel);
    auto* data = new ui::DateEdit(form, painel);
    auto* dbData = new ui::DBDateEdit(form, grupo);
    auto* grade = new ui::CxGrid(form, painel);
    // Its ancestors include TCustomEdit but not TEdit. It is expected to be disabled like the
    // memo, not set read-only like a plain edit.
    auto* mascara = new Simulado<QLineEdit>(form, painel,
                                            {"TMaskEdit", "TCustomMaskEdit", "TCustomEdit", "TWinControl", "TControl"});
    auto* cxRadio =
        new Simulado<QWidget>(form, painel, {"TcxRadioGroup", "TcxCustomRadioGroup", "TWinControl", "TControl"});

    // Asks the Qt widget itself, not the wrapper's property. The unchecked cast is valid only for
    // controls whose widget is a QLineEdit, so pass nothing else.
    auto readOnly = [](ui::Control* c) { return static_cast<QLineEdit*>(c->widget())->isReadOnly(); };
    const std::vector<ui::Control*> desabilitados = {memo,         botao,  speed,   check,   radio,
                                                     botaoNoGrupo, dbMemo, dbCheck, dbRadio, lookup,
                                                     data,         dbData, grade,   mascara, cxRadio};
    // The three edits belong here because they are switched through their read-only state and stay
    // enabled in both passes.
    const std::vector<ui::Control*> intocados = {painel,  rotulo, interno, grupo,       combo,
                                                 dbCombo, dbGrid, edit,    editInterno, dbEdit};

    // Disabling comes first and enabling second, so the second pass also proves that each change
    // is undone.
    for (bool habilita : {false, true}) {
        HabilitaControles(*form, habilita);
        EXPECT_EQ(readOnly(edit), !habilita);
        EXPECT_EQ(readOnly(editInterno), !habilita);
        EXPECT_EQ(dbEdit->ReadOnly(), !habilita);
        EXPECT_EQ(readOnly(dbEdit), !habilita);
        for (ui::Control* c : desabilitados) EXPECT_EQ(c->Enabled(), habilita) << c->ClassName() << " " << habilita;
        for (ui::Control* c : intocados) EXPECT_TRUE(c->Enabled()) << c->ClassName() << " " << habilita;
        // The mask edit is switched through Enabled alone; its read-only state stays off in both
        // passes.
        EXPECT_FALSE(readOnly(mascara));
    }

    // Only the children of the given control.
    HabilitaControles(*interno, false);
    EXPECT_TRUE(readOnly(editInterno));
    EXPECT_FALSE(botaoNoGrupo->Enabled());
    // This edit and the button below sit in the outer panel, beside the given one, so they keep
    // the enabled state from the last pass of the loop.
    EXPECT_FALSE(readOnly(edit));
    EXPECT_TRUE(botao->Enabled());
}

} // namespace
