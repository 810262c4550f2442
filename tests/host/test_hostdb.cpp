// The host database stand-in through the database layer: schema, stored routines,
// private session rows and the demo data.
#include "hostdb.h"

#include "db/db.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace {

using Binds = std::vector<std::pair<std::string, rtl::Variant>>;

// A database component over a connection, as the module reaches it.
class Session {
public:
    // Queries are tied to the database by name, since prepare gives them nothing else. Two
    // sessions alive at once therefore take different names, such as Data_Base and Outra. The
    // connection is borrowed and must outlive the session.
    Session(db::Connection& conn, const std::string& name) : name_(name), database_(name)
    {
        database_.setHandle(&conn);
    }
    // Lets go of the borrowed connection before the database component is destroyed; the
    // connection itself stays open for its owner.
    ~Session() { database_.setHandle(nullptr); }

    std::unique_ptr<db::Query> open(const std::string& sql, const Binds& binds = {})
    {
        auto q = prepare(sql, binds);
        q->Open();
        return q;
    }
    // Gives the first field of the first row. A result without rows gives a null variant, just as
    // a null in the row does, so a test that must tell the two apart uses open.
    rtl::Variant value(const std::string& sql, const Binds& binds = {})
    {
        auto q = open(sql, binds);
        return q->IsEmpty() ? rtl::Variant() : q->Fields(0).Value();
    }
    void run(const std::string& sql, const Binds& binds = {}) { prepare(sql, binds)->ExecSQL(); }

private:
    // The SQL text is set first because the parameters are looked up by name in it. A name that
    // occurs several times in the text, such as :ENTIDADE in the list query, is given once.
    std::unique_ptr<db::Query> prepare(const std::string& sql, const Binds& binds)
    {
        auto q = std::make_unique<db::Query>(name_);
        q->SQL().SetText(sql);
        for (const auto& [n, v] : binds) q->ParamByName(n).setValue(v);
        return q;
    }

    std::string name_;
    db::Database database_;
};

class HostDbTest : public ::testing::Test {
protected:
    // Declared before the session, which is built from it. Members are destroyed in reverse order,
    // so the session lets go of the connection while that still exists.
    std::unique_ptr<db::Connection> conn = hostdb::freshTestDatabase();
    Session s{*conn, "Data_Base"};
};

// A folder of its own for tests that need files shared by two connections.
class TempFolder {
public:
    // The process id separates test processes and the counter separates folders within one
    // process. The folder is cleared but not created; the tests hand its path to the code that
    // opens the database.
    TempFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("hostdb_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++)))
    {
        std::filesystem::remove_all(path_);
    }
    // Tests declare the folder before their connections, so these are closed by the time the files
    // are removed.
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string str() const { return path_.string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// ---- schema -------------------------------------------------------------------------

TEST_F(HostDbTest, InstallCreatesTheHostTablesViewsAndSequences)
{
    const char* objects[] = {
        "vorda.vorda_session",
        "vorda.config_vorda",
        "vorda.clausula_in",
        "vorda_fis.empresa",
        "vorda_fis.inconsistencia_contabilizacao",
        "vorda_ven.entidade",
        "vorda_ven.v_entidade",
        "vorda_ven.tipo_entidade",
        "vorda_ven.relacionamento_entidade",
        "vorda_fin.cidade",
        "vorda_fin.cep",
        "vorda_pec.pecuarista",
        "vorda_pec.propriedade_rural",
        "vorda_pec.historico_bloqueio_propriedade",
        "vorda_pec.propriedade_rural_distancia",
        "vorda_pec.propriedade_rural_documentos",
        "vorda_pec.v_tipo_doc_propriedade_smgeo",
        "vorda_pec.v_subtipo_doc_propried_smgeo",
        "vorda_pec.ordem_compra_gado",
        "vorda_pec.ordem_compra_monitoramento",
        "vorda_pec.parametro_ordem_compra_gado",
        "vorda_mat.integracao_api",
        "vorda_mat.integracao_recurso",
        "vorda_mat.integracao_log",
        "vorda_rh.funcionario",
    };
    for (std::string object : objects) {
        // The name is compared as one string, schema and dot included, and the count must be
        // exactly 1: a missing object gives 0.
        EXPECT_EQ(conn->selectValue("SELECT count(*) FROM sqlite_master WHERE name = ?1 AND type IN ('table', 'view')",
                                    {rtl::Variant(object)})
                      .toInt(),
                  1)
            << object;
    }
    // SQ_CIDADE is asked for with its schema and without, and both forms must be found.
    for (const char* seq : {"VORDA_PEC.SQ_PROPRIEDADE_RURAL", "VORDA_PEC.SQ_HIST_BLOQUEIO_PROPRIEDADE",
                            "VORDA_PEC.SQ_PROPRIEDADE_RURAL_DISTANCIA", "VORDA_PEC.SQ_PROPRIEDADE_RURAL_DOCTOS",
                            "vorda_pec.sq_ordem_compra_monitoramento", "VORDA_FIN.SQ_CIDADE", "SQ_CIDADE"})
        EXPECT_TRUE(conn->sequenceExists(seq)) << seq;

    // Reading NEXTVAL changes the sequence: the first read of a new one gives 1 and the same
    // statement run again gives 2, so the order of these two lines matters.
    EXPECT_EQ(s.value("SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL").toInt(), 1);
    EXPECT_EQ(s.value("SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL").toInt(), 2);
}

TEST_F(HostDbTest, FieldsTakeTheTypesTheModuleExpects)
{
    // The date goes in as plain text, yet the query has to hand it out as a DateTime field, and
    // the whole-number key as a Float.
    conn->execScript(
        "INSERT INTO vorda_pec.historico_bloqueio_propriedade VALUES (1, '2024-03-10 09:15:00', 'M', 'B', 7, 'VORDA')");
    auto q = s.open("select * from vorda_pec.historico_bloqueio_propriedade");
    EXPECT_EQ(q->FieldByName("SEQUENCIAL_HISTORICO_BLOQUEIO").DataType(), db::FieldType::Float);
    EXPECT_EQ(q->FieldByName("DATA").DataType(), db::FieldType::DateTime);
    EXPECT_EQ(q->FieldByName("TIPO").DataType(), db::FieldType::String);
    EXPECT_EQ(q->FieldByName("DATA").AsDateTime(), rtl::EncodeDateTime(2024, 3, 10, 9, 15));
    // The test stores no document, so the Blob type has to be known without a value to judge by.
    auto doc = s.open("select arquivo from vorda_pec.propriedade_rural_documentos");
    EXPECT_EQ(doc->FieldByName("ARQUIVO").DataType(), db::FieldType::Blob);
}

TEST_F(HostDbTest, InstallingAgainKeepsRowsAndTheSessionsIdentity)
{
    // Three kinds of state are set before the second install: a session row, a table row and the
    // company chosen on the connection. Each must read the same afterwards.
    hostdb::writeSession(*conn, {{"LANGUAGE", "2"}});
    conn->execScript("INSERT INTO vorda_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'MARABÁ', 'PA')");
    s.run("BEGIN VORDA.PKG_VORDA.SET_EMPRESA(:empresa); END;", {{"empresa", rtl::Variant(4.0)}});
    hostdb::install(*conn);
    EXPECT_EQ(s.value("select count(*) from vorda_fin.cidade").toInt(), 1);
    EXPECT_EQ(s.value("select c_value from vorda.vorda_session").toString(), "2");
    // A second install that set the connection up from scratch would give the default company 1
    // here instead of 4.
    EXPECT_EQ(s.value("select VORDA.PKG_VORDA.Get_Empresa EMPRESA from dual").toInt(), 4);
    EXPECT_TRUE(conn->sequenceExists("VORDA_FIN.SQ_CIDADE"));
}

// ---- stored routines ----------------------------------------------------------------

TEST_F(HostDbTest, CompanyIsChosenPerConnection)
{
    const std::string get = "select VORDA.PKG_VORDA.Get_Empresa EMPRESA from dual";
    EXPECT_EQ(s.value(get).toInt(), 1); // the stand-in's default

    // This routine gives nothing back to compare; the block passes by running without an
    // exception.
    s.run("BEGIN VORDA.SET_NLS_PARAMETERS; END;");
    s.run("BEGIN VORDA.PKG_VORDA.SET_EMPRESA(:empresa); END;", {{"empresa", rtl::Variant(3.0)}});
    EXPECT_EQ(s.value(get).toInt(), 3);
    // The same function has to work inside a condition and in other letter case. DUAL has one row,
    // so the count is 1 when 3 = 3 holds.
    EXPECT_EQ(s.value("SELECT COUNT(*) FROM DUAL WHERE 3 = VORDA.PKG_VORDA.GET_EMPRESA").toInt(), 1);

    // A second connection still sees company 1 after the first chose 3, which a value kept for the
    // whole process would not allow.
    auto other = hostdb::freshTestDatabase();
    Session o(*other, "Outra");
    EXPECT_EQ(o.value(get).toInt(), 1);

    // A null company is refused, and the refusal leaves the earlier choice of 3 in force.
    EXPECT_THROW(s.run("BEGIN VORDA.PKG_VORDA.SET_EMPRESA(NULL); END;"), db::EDatabaseError);
    EXPECT_EQ(s.value(get).toInt(), 3);
}

TEST_F(HostDbTest, RecordRightsComeFromTheRightsTable)
{
    const std::string rights =
        "SELECT NVL(vorda.pkg_vorda.get_NO_INSERT,0) NO_INSERT, NVL(vorda.pkg_vorda.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(vorda.pkg_vorda.get_NO_DELETE,0) NO_DELETE from DUAL";
    // Turns the three answers into 0 or 1, where 1 means that the action is forbidden. The order
    // is insert, update, delete, the same as in the rights rows below.
    auto read = [&] {
        auto q = s.open(rights);
        return std::vector<int>{q->FieldByName("NO_INSERT").AsInteger() == 1,
                                q->FieldByName("NO_UPDATE").AsInteger() == 1,
                                q->FieldByName("NO_DELETE").AsInteger() == 1};
    };
    // Without a row in the rights table nothing is forbidden.
    EXPECT_EQ(read(), (std::vector<int>{0, 0, 0}));

    // The row named * holds for users who have no row of their own.
    conn->execScript("INSERT INTO vorda.hostdb_direito VALUES ('*', 0, 1, 0)");
    EXPECT_EQ(read(), (std::vector<int>{0, 1, 0}));

    // A user's own row replaces the * row and is not merged with it: 0,1,0 and 1,0,1 give 1,0,1,
    // where a merge would give 1,1,1. The name is stored in small letters although the
    // connection's user is VORDA, so letter case does not count.
    conn->execScript("INSERT INTO vorda.hostdb_direito VALUES ('vorda', 1, 0, 1)");
    EXPECT_EQ(read(), (std::vector<int>{1, 0, 1}));

    // The user is read from the connection at each call. OPERADOR has no row, so the answer falls
    // back to the * row.
    conn->session().userName = "OPERADOR";
    EXPECT_EQ(read(), (std::vector<int>{0, 1, 0}));
}

TEST_F(HostDbTest, ErrorTextForTheUser)
{
    const std::string sql = "select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual";
    const std::string technical = "UNIQUE constraint failed: cep.cep\nSQL: INSERT INTO VORDA_FIN.CEP ...";
    // With no rule that fits, the technical text comes back unchanged, line break included.
    EXPECT_EQ(s.value(sql, {{"1", rtl::Variant(technical)}}).toString(), technical);

    conn->execScript("INSERT INTO vorda.hostdb_mensagem_erro VALUES (2, 'constraint failed', 'Restrição violada.'),"
                     " (1, 'unique CONSTRAINT', 'Registro já cadastrado.')");
    // Both rules fit this text, and rule 1 wins although it was inserted after rule 2. The pattern
    // may stand anywhere in the text, and letter case is ignored.
    EXPECT_EQ(s.value(sql, {{"1", rtl::Variant(technical)}}).toString(), "Registro já cadastrado.");
    // This text lacks the word UNIQUE, so rule 1 does not fit and rule 2 answers.
    EXPECT_EQ(s.value(sql, {{"1", rtl::Variant("NOT NULL constraint failed: x")}}).toString(), "Restrição violada.");
    EXPECT_EQ(s.value(sql, {{"1", rtl::Variant("Sequence SQ_X não existe!")}}).toString(), "Sequence SQ_X não existe!");
}

TEST_F(HostDbTest, AccountingInconsistenciesAreRecordedListedAndCleared)
{
    const std::string list = "select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
                             "  from vorda_fis.inconsistencia_contabilizacao i\norder by i.data,\n         i.especie";
    // The later date is added first, so the order of the list has to come from the query. The text
    // of 300 characters is there to be cut by the substr to 250.
    hostdb::addPendingInconsistency(*conn,
                                    {1, rtl::EncodeDate(2024, 5, 2), "NF 10", "NFE", "10", std::string(300, 'x')});
    hostdb::addPendingInconsistency(*conn, {1, rtl::EncodeDate(2024, 5, 1), "NF 9", "NFE", "9", "Conta sem plano"});
    // Pending entries wait outside the table: the list stays empty until grava_inconsistencia has
    // run.
    EXPECT_TRUE(s.open(list)->IsEmpty());

    s.run(std::string("BEGIN") + "  VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;");
    auto q = s.open(list);
    // An ASSERT, because the reads below move through two rows and mean nothing without them.
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName("DOCUMENTO").AsString(), "9");
    EXPECT_EQ(q->FieldByName("DATA").AsDateTime(), rtl::EncodeDate(2024, 5, 1));
    EXPECT_EQ(q->FieldByName("CODIGO_EMPRESA").AsInteger(), 1);
    q->Next();
    // The shortened column is cut to 250 characters while the full column beside it keeps its 300.
    EXPECT_EQ(q->FieldByName("DESCRICAO").AsString().size(), 250u);
    EXPECT_EQ(q->FieldByName("DESCRICAO_ERRO").AsString().size(), 300u);
    q->Close();

    // One block holds a routine call and a DELETE written without FROM, and both statements have
    // to be accepted.
    s.run(std::string("BEGIN") + "  VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
          "  DELETE VORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;");
    EXPECT_TRUE(s.open(list)->IsEmpty());
    // Counts a second table directly, so rows that had merely dropped out of the list would still
    // be noticed.
    EXPECT_EQ(conn->selectValue("SELECT count(*) FROM vorda_fis.inconsistencia_contab_linhas").toInt(), 0);
}

TEST_F(HostDbTest, CnpjCheckAndTaxNumberHelpers)
{
    // One input goes through four routines. A null pointer stands for an expected SQL null, and
    // the validity is the letter S or N.
    struct Case {
        const char* in;
        const char* valido;
        const char* digits;
        const char* cpf;
        const char* cnpj;
    };
    // The masks do not ask whether a number is valid: the one ending in 80 fails the check and is
    // still formatted. Nine digits are padded, so 456789012 becomes 00456789012 for the CPF and
    // 00000456789012 for the CNPJ.
    const Case cases[] = {
        {"11.222.333/0001-81", "S", "11222333000181", "11222333000181", "11.222.333/0001-81"},
        {"11222333000181", "S", "11222333000181", "11222333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-80", "N", "11222333000180", "11222333000180", "11.222.333/0001-80"},
        {"99.999.999/9999-99", "N", "99999999999999", "99999999999999", "99.999.999/9999-99"},
        {"123.456.789-09", "N", "12345678909", "123.456.789-09", "00.012.345/6789-09"},
        {"4567890-12", "N", "456789012", "004.567.890-12", "00.000.456/7890-12"},
        {"ISENTO", "N", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            s.value("select /*PRG#3397*/ vorda_mat.cnpj(:cnpj) \"valido\" from dual", {{"cnpj", rtl::Variant(c.in)}})
                .toString(),
            c.valido)
            << c.in;
        auto q = s.open("select vorda.so_numero(:t) numeros, vorda.formata_cpf(vorda.so_numero(:t)) cpf,"
                        " vorda.formata_cnpj(vorda.so_numero(:t)) cnpj from dual",
                        {{"t", rtl::Variant(c.in)}});
        // Null is tested with IsNull because AsString alone could not tell a null from an empty
        // text.
        auto expect = [&](const char* field, const char* want) {
            if (want) EXPECT_EQ(q->FieldByName(field).AsString(), want) << c.in << " " << field;
            else EXPECT_TRUE(q->FieldByName(field).IsNull()) << c.in << " " << field;
        };
        expect("NUMEROS", c.digits);
        expect("CPF", c.cpf);
        expect("CNPJ", c.cnpj);
    }
    // A null input gives null digits, but the validity check answers N and not null.
    EXPECT_TRUE(s.open("select vorda_mat.cnpj(null) v, vorda.so_numero(null) n from dual")->FieldByName("N").IsNull());
    EXPECT_EQ(s.value("select vorda_mat.cnpj(null) v from dual").toString(), "N");
}

TEST_F(HostDbTest, DistanceOfAPropertyToACompany)
{
    // The values are row id, property, company, asphalt and dirt. Property 10 thus has 45 and 32.5
    // to company 1, and 220 and 0 to company 2.
    conn->execScript(
        "INSERT INTO vorda_pec.propriedade_rural_distancia VALUES (1, 10, 1, 45, 32.5), (2, 10, 2, 220, 0)");
    const std::string sql = "select vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(:id, "
                            "vorda.pkg_vorda.Get_Empresa, 'A') asfalto,"
                            " vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(:id, "
                            "vorda.pkg_vorda.Get_Empresa, 'T') terra"
                            " from dual";
    auto q = s.open(sql, {{"id", rtl::Variant(10.0)}});
    EXPECT_DOUBLE_EQ(q->FieldByName("ASFALTO").AsFloat(), 45);
    EXPECT_DOUBLE_EQ(q->FieldByName("TERRA").AsFloat(), 32.5);

    s.run("BEGIN VORDA.PKG_VORDA.SET_EMPRESA(:empresa); END;", {{"empresa", rtl::Variant(3.0)}});
    q = s.open(sql, {{"id", rtl::Variant(10.0)}});
    EXPECT_DOUBLE_EQ(q->FieldByName("ASFALTO").AsFloat(), 0); // nothing recorded for company 3
    // AsFloat may read a null as 0, so this line makes sure that the routine itself returned a
    // zero.
    EXPECT_FALSE(q->FieldByName("ASFALTO").IsNull());

    // A kind other than A or T is an error, not a distance of 0.
    EXPECT_THROW(
        s.value("select vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'X') d from dual"),
        db::EDatabaseError);
}

// The routine keeps its look-ups prepared on the connection: each call still reads the table
// as it is then, also after the table was made anew, and the kind is checked before anything.
TEST_F(HostDbTest, DistanceReadsTheTableAsItIsAtEachCall)
{
    conn->execScript("INSERT INTO vorda_pec.propriedade_rural_distancia VALUES (1, 10, 1, 45, 32.5)");
    // Calls the routine directly on the connection, with no SELECT around it and with the company
    // fixed at 1.
    auto km = [&](const rtl::Variant& id, const rtl::Variant& tipo) {
        return conn->callFunction("vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL",
                                  {id, rtl::Variant(1.0), tipo});
    };
    struct Case {
        rtl::Variant id, tipo;
        const char* expected; // null: a null result; "erro": the invalid-kind error
    };
    // The kind is taken in either letter case and with blanks or tabs around it. An unknown
    // property gives 0 and a null one gives null, but a null property with the kind AT is still an
    // error, since the kind is checked first.
    const Case cases[] = {
        {rtl::Variant(10.0), rtl::Variant("A"), "45"},    {rtl::Variant(10.0), rtl::Variant("t"), "32.5"},
        {rtl::Variant(10.0), rtl::Variant(" a\t"), "45"}, {rtl::Variant(11.0), rtl::Variant("T"), "0"},
        {rtl::Variant(), rtl::Variant("A"), nullptr},     {rtl::Variant(10.0), rtl::Variant("X"), "erro"},
        {rtl::Variant(), rtl::Variant("AT"), "erro"},     {rtl::Variant(10.0), rtl::Variant(), "erro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipo.isNull() ? "(null)" : c.tipo.toString());
        // The null test has to come first, because a std::string cannot be made from a null
        // pointer.
        if (c.expected && std::string(c.expected) == "erro") {
            EXPECT_THROW(km(c.id, c.tipo), db::EDatabaseError);
            continue;
        }
        const rtl::Variant v = km(c.id, c.tipo);
        if (!c.expected) EXPECT_TRUE(v.isNull());
        else EXPECT_DOUBLE_EQ(v.toDouble(), std::stod(c.expected));
    }

    // The first row goes from 45 to 50 and a second row for the same property and company adds 5.
    // The answer of 55 shows that matching rows are summed and that the earlier 45 was not kept.
    conn->execScript("UPDATE vorda_pec.propriedade_rural_distancia SET distancia_asfalto = 50;"
                     "INSERT INTO vorda_pec.propriedade_rural_distancia VALUES (2, 10, 1, 5, 0)");
    EXPECT_DOUBLE_EQ(km(rtl::Variant(10.0), rtl::Variant("A")).toDouble(), 55);

    // The new table has its two distance columns in the opposite order, so 7 is now dirt and 8
    // asphalt. A look-up still going by the old column positions would give 7 for kind A.
    conn->execScript("DROP TABLE vorda_pec.propriedade_rural_distancia;"
                     "CREATE TABLE vorda_pec.propriedade_rural_distancia (id_propriedade_rural_distancia NUMBER,"
                     " id_propriedade_rural NUMBER, codigo_empresa NUMBER, distancia_terra NUMBER,"
                     " distancia_asfalto NUMBER);"
                     "INSERT INTO vorda_pec.propriedade_rural_distancia VALUES (1, 10, 1, 7, 8)");
    EXPECT_DOUBLE_EQ(km(rtl::Variant(10.0), rtl::Variant("A")).toDouble(), 8);
    EXPECT_DOUBLE_EQ(km(rtl::Variant(10.0), rtl::Variant("T")).toDouble(), 7);

    // With the table gone the call has to fail; neither a remembered distance nor 0 will do.
    conn->execScript("DROP TABLE vorda_pec.propriedade_rural_distancia");
    EXPECT_THROW(km(rtl::Variant(10.0), rtl::Variant("A")), db::EDatabaseError);
}

TEST_F(HostDbTest, IntegrationLogRowPerCall)
{
    // A fixed server clock makes the time stored in the log row predictable to the second.
    conn->setServerClock([] { return rtl::EncodeDateTime(2024, 6, 1, 10, 30, 15); });
    const std::string call =
        "BEGIN vorda_mat.pkg_integracao_log.inserir_log(:p_id_integracao_recurso, :p_identificador, :p_chave,"
        " :p_situacao, :p_jsonenvio, :p_jsonretorno, :p_mensagemretorno, :p_resolve_pendencia,"
        " :p_id_velmarixapi_contingencia); END;";
    // Some names differ from the call text in letter case, such as p_jsonEnvio for :p_jsonenvio,
    // and must still reach their parameters.
    Binds binds = {{"p_id_integracao_recurso", rtl::Variant(1.0)},
                   {"p_identificador", rtl::Variant("PEC - 123")},
                   {"p_chave", rtl::Variant("PEC 123")},
                   {"p_situacao", rtl::Variant("Executada")},
                   {"p_jsonEnvio", rtl::Variant("{\"email\":\"a@b\",\"dominio\":\"d\"}")},
                   {"p_jsonRetorno", rtl::Variant(std::string(5000, 'r'))},
                   {"p_mensagemRetorno", rtl::Variant("")},
                   {"p_resolve_pendencia", rtl::Variant(0)},
                   {"p_id_velmarixapi_contingencia", rtl::Variant(0)}};
    s.run(call, binds);
    // Entry 3 is p_situacao, so the order of the list above matters. The second call differs in
    // nothing else and must add a row of its own, not change the first.
    binds[3].second = rtl::Variant("Falha na Execução");
    s.run(call, binds);

    auto q = s.open("select * from vorda_mat.integracao_log order by id_integracao_log");
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName("ID_INTEGRACAO_LOG").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("ID_INTEGRACAO_RECURSO").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("IDENTIFICADOR").AsString(), "PEC - 123");
    EXPECT_EQ(q->FieldByName("CHAVE").AsString(), "PEC 123");
    EXPECT_EQ(q->FieldByName("SITUACAO").AsString(), "Executada");
    EXPECT_EQ(q->FieldByName("JSON_ENVIO").AsString(), "{\"email\":\"a@b\",\"dominio\":\"d\"}");
    // The long answer is kept whole, with its 5000 characters.
    EXPECT_EQ(q->FieldByName("JSON_RETORNO").AsString().size(), 5000u);
    // The empty text passed in is stored as null.
    EXPECT_TRUE(q->FieldByName("MENSAGEM_RETORNO").IsNull());
    EXPECT_EQ(q->FieldByName("DATA").AsDateTime(), rtl::EncodeDateTime(2024, 6, 1, 10, 30, 15));
    // The user is not among the parameters; the routine takes it from the connection.
    EXPECT_EQ(q->FieldByName("USUARIO").AsString(), "VORDA");
    q->Next();
    EXPECT_EQ(q->FieldByName("ID_INTEGRACAO_LOG").AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("SITUACAO").AsString(), "Falha na Execução");

    // Two arguments where the routine takes nine are refused.
    EXPECT_THROW(s.run("BEGIN vorda_mat.pkg_integracao_log.inserir_log(1, 'x'); END;"), db::EDatabaseError);
}

// ---- private rows -------------------------------------------------------------------

TEST(HostDbPrivateRows, SessionRowsAndInconsistenciesBelongToTheirConnection)
{
    // Declared first so that it is destroyed last, after both connections to its files are closed.
    TempFolder folder;
    auto a = db::Connection::open(folder.str());
    hostdb::install(*a);
    // Both connections open the same folder, so the tables are shared and the separation seen
    // below has to come from the rows being private.
    auto b = db::Connection::open(folder.str());
    hostdb::install(*b);
    Session sa(*a, "Data_Base");
    Session sb(*b, "Outra");

    // writeSession puts *BDE* before each name and numbers the rows in the order given, which is
    // what the query below sorts by.
    hostdb::writeSession(*a, {{"LANGUAGE", "2"}, {"DEFAULT COMPANY", "3"}});
    hostdb::writeSession(*b, {{"LANGUAGE", "3"}});
    // A row without the *BDE* prefix, put in directly, to show that the reads and deletes below
    // pass it by.
    a->execScript("INSERT INTO vorda.vorda_session (name, n_value, c_value) VALUES ('OUTRO', 0, 'x')");

    const std::string read = "select * from vorda.vorda_session where name like '*BDE*%' order by n_value";
    auto qa = sa.open(read);
    ASSERT_EQ(qa->RecordCount(), 2);
    qa->First();
    EXPECT_EQ(qa->FieldByName("name").AsString(), "*BDE*LANGUAGE");
    EXPECT_EQ(qa->FieldByName("c_value").AsString(), "2");
    qa->Next();
    EXPECT_EQ(qa->FieldByName("name").AsString(), "*BDE*DEFAULT COMPANY");
    EXPECT_EQ(qa->FieldByName("c_value").AsString(), "3");
    qa->Close();
    EXPECT_EQ(sb.open(read)->RecordCount(), 1);

    // The same name pattern fits rows of both connections, but the delete may reach those of b
    // alone: a must still count 2.
    sb.run("delete vorda.vorda_session where name like '*BDE*%'");
    EXPECT_EQ(sb.open(read)->RecordCount(), 0);
    EXPECT_EQ(sa.open(read)->RecordCount(), 2);
    sa.run("delete vorda.vorda_session where name like '*BDE*%'");
    EXPECT_EQ(sa.open(read)->RecordCount(), 0);
    EXPECT_EQ(sa.value("select c_value from vorda.vorda_session where name = 'OUTRO'").toString(), "x");

    hostdb::addPendingInconsistency(*a, {2, 0, "K", "E", "D", "erro"});
    // The pending entry was given to a. When b runs the same routine it has nothing to write, so a
    // lists 1 row and b none.
    sa.run("BEGIN VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    sb.run("BEGIN VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    const std::string list = "select * from vorda_fis.inconsistencia_contabilizacao";
    EXPECT_EQ(sa.open(list)->RecordCount(), 1);
    EXPECT_EQ(sb.open(list)->RecordCount(), 0);
    // b clears the list and deletes from the table, and the row of a must survive both.
    sb.run("BEGIN VORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; DELETE "
           "VORDA_FIS.INCONSISTENCIA_CONTABILIZACAO; END;");
    EXPECT_EQ(sa.open(list)->RecordCount(), 1);
}

// ---- demo data ----------------------------------------------------------------------

// The register's list query: properties of one farmer (0: of every farmer).
const char* kListaPropriedades = R"(SELECT * FROM (
SELECT DISTINCT /*PRG# 3397*/
       E.NOME PECUARISTA,
       P.ID_PROPRIEDADE_RURAL,
       P.ID_ENTIDADE "Entidade",
       P.INSCRICAO_PRODUTOR "Inscrição Produtor",
       P.DESCRICAO "Nome",
       P.CEP "CEP",
       P.ENDERECO "Endereço",
       P.BAIRRO "Bairro",
       CID.DESCRICAO "Cidade",
       CID.UF "UF",
       NVL(vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(P.ID_PROPRIEDADE_RURAL, vorda.pkg_vorda.Get_Empresa, 'A'), 0) +
       NVL(vorda_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(P.ID_PROPRIEDADE_RURAL, vorda.pkg_vorda.Get_Empresa, 'T'), 0) "Distancia KM",
       P.ALIQUOTA_FUNRURAL,
       E.TIPO_ENTIDADE,
       PEC.POSSUI_CNPJ,
       (SELECT H.TIPO
          FROM VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H
         WHERE H.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL
           AND H.SEQUENCIAL_HISTORICO_BLOQUEIO =
               (SELECT MAX(H2.SEQUENCIAL_HISTORICO_BLOQUEIO)
                  FROM VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H2
                 WHERE H2.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL
                   AND H2.DATA = (SELECT MAX(H3.DATA)
                                    FROM VORDA_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H3
                                   WHERE H3.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL))) "Situacao_Bloqueio",
       P.NUMERO_CAR
  FROM VORDA_PEC.PROPRIEDADE_RURAL P
  LEFT JOIN VORDA_FIN.CEP CEP ON CEP.CEP = P.CEP
  LEFT JOIN VORDA_FIN.CIDADE CID ON CID.ID_CIDADE = CEP.CODIGO_CIDADE
  JOIN VORDA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE
  LEFT JOIN VORDA_PEC.PECUARISTA PEC ON PEC.ID_ENTIDADE = P.ID_ENTIDADE
 WHERE (P.ID_ENTIDADE = :ENTIDADE OR :ENTIDADE = 0)
 ORDER BY E.NOME, P.DESCRICAO
) X
/* Clausula WHERE */)";

TEST(HostDbDemo, DemoDatabaseIsCreatedOnceAndFeedsTheRegister)
{
    // Outlives the two blocks below, so the second one finds the database that the first one left
    // on disk.
    TempFolder folder;
    {
        auto conn = hostdb::openDemo(folder.str());
        Session s(*conn, "Data_Base");
        // Farmer 0 switches the filter off, because the query accepts a row when its farmer
        // matches or when the parameter is 0.
        auto q = s.open(kListaPropriedades, {{"ENTIDADE", rtl::Variant(0.0)}});
        std::set<std::string> farmers;
        // Both maps are keyed by the property's id, so the checks do not depend on the order of
        // the list.
        std::map<int, std::string> blocking;
        std::map<int, double> km;
        for (q->First(); !q->Eof(); q->Next()) {
            farmers.insert(q->FieldByName("PECUARISTA").AsString());
            blocking[int(q->FieldByName("ID_PROPRIEDADE_RURAL").AsInteger())] =
                q->FieldByName("Situacao_Bloqueio").AsString();
            km[int(q->FieldByName("ID_PROPRIEDADE_RURAL").AsInteger())] = q->FieldByName("Distancia KM").AsFloat();
        }
        EXPECT_GE(farmers.size(), 2u);
        EXPECT_TRUE(farmers.count("JOÃO DA SILVA PEREIRA"));
        EXPECT_TRUE(farmers.count("AGROPECUÁRIA SANTA FÉ LTDA"));
        // operator[] also gives an empty text for a property that is not in the list. The distance
        // of 77 expected for property 1 further down shows that its row was there.
        EXPECT_EQ(blocking[1], "");  // never blocked
        EXPECT_EQ(blocking[2], "B"); // blocked
        // The query takes the entry with the highest sequence number among those of the latest
        // date, so the unblocking hides the earlier B.
        EXPECT_EQ(blocking[4], "D"); // blocked, then unblocked
        EXPECT_DOUBLE_EQ(km[1], 77); // 45 asphalt + 32 dirt to company 1

        // Assigning the new query destroys the one for all farmers. This run keeps the properties
        // of farmer 1001 alone.
        q = s.open(kListaPropriedades, {{"ENTIDADE", rtl::Variant(1001.0)}});
        EXPECT_EQ(q->RecordCount(), 3);
        q->First();
        EXPECT_EQ(q->FieldByName("Cidade").AsString(), "REDENÇÃO");
        EXPECT_EQ(q->FieldByName("UF").AsString(), "PA");

        // What the register reads around the list.
        EXPECT_EQ(s.value("select count(*) from VORDA_VEN.RELACIONAMENTO_ENTIDADE r, VORDA_VEN.TIPO_ENTIDADE t"
                          " where r.id_tipo_entidade = t.id_tipo_entidade and t.codigo_tipo_entidade = 5")
                      .toInt(),
                  4);
        EXPECT_EQ(s.value(" select ativa \n   from vorda_ven.entidade \n  where id_entidade = :id_entidade ",
                          {{"id_entidade", rtl::Variant(1003.0)}})
                      .toInt(),
                  0);
        // user is the connection's user name, so this finds the employee row of whoever is
        // connected.
        EXPECT_EQ(
            s.value("select PERMITE_BLOQUEAR_PROPRIEDADE from VORDA_RH.FUNCIONARIO where username = user").toInt(), 1);
        EXPECT_EQ(s.value("select RAZAO_SOCIAL NOME from VORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
                          {{"empresa", rtl::Variant(1.0)}})
                      .toString(),
                  "FRIGORÍFICO VORDA LTDA");
        // The company comes from the connection and not from a parameter; nothing was chosen here,
        // so the logo of the default company 1 is read.
        EXPECT_FALSE(
            s.open("SELECT LOGOTIPO FROM VORDA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = VORDA.PKG_VORDA.GET_EMPRESA")
                ->FieldByName("LOGOTIPO")
                .AsBlob()
                .empty());
        EXPECT_EQ(s.value("SELECT mascara_cnpj FROM VORDA.CONFIG_VORDA").toString(), "99.999.999/9999-99;1;_");

        // Keys go on after the demo's own.
        EXPECT_EQ(s.value("SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL").toInt(), 7);
        // The city sequence counts apart from the property sequence: its next key is 8 where the
        // other gave 7.
        EXPECT_EQ(s.value("SELECT VORDA_FIN.SQ_CIDADE.NEXTVAL SEQUENCIAL FROM DUAL").toInt(), 8);
    }
    {
        auto conn = hostdb::openDemo(folder.str()); // already there: nothing loaded twice
        Session s(*conn, "Data_Base");
        EXPECT_EQ(s.value("select count(*) from vorda_pec.propriedade_rural").toInt(), 6);
        // The key 7 was drawn in the first block but no property was stored with it. Going by the
        // highest stored key would give 7 again, so 8 shows that the sequence's own position was
        // kept on disk.
        EXPECT_EQ(s.value("SELECT VORDA_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL").toInt(), 8);
        EXPECT_EQ(s.value("select VORDA.PKG_VORDA.Get_Empresa EMPRESA from dual").toInt(), 1);
    }
}

TEST(HostDbDemo, DuplicatePostalCodeGetsAReadableText)
{
    auto conn = hostdb::freshTestDatabase();
    // The demo data brings the rule that turns this failure into readable text; a bare test
    // database returns the technical text unchanged.
    hostdb::loadDemo(*conn);
    Session s(*conn, "Data_Base");
    std::string technical;
    // Caught by hand and not with EXPECT_THROW, because the message of the exception is needed for
    // the next step.
    try {
        s.run("insert into vorda_fin.cep (cep, logradouro, codigo_cidade) values (:cep, 'X', 1)",
              {{"cep", rtl::Variant("68550-000")}});
        // Ends the test at once, so no empty message goes on to the check below.
        FAIL() << "duplicate accepted";
    } catch (const db::EDatabaseError& e) {
        technical = e.what();
    }
    EXPECT_EQ(s.value("select vorda.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", rtl::Variant(technical)}})
                  .toString(),
              "Registro já cadastrado. Verifique os dados informados.");
}

} // namespace

namespace {

TEST(HostDbHook, ConnectionsOpenedLaterAreInstalled)
{
    int hook = hostdb::installOnEveryConnection();
    auto conn = db::Connection::open(":memory:");
    // Removed right after the one open that needs it: the hook applies to connections of the whole
    // process and would otherwise reach those of later tests. What it installed on conn stays.
    db::Connection::removeOpenHook(hook);
    Session s(*conn, "Data_Base");
    EXPECT_EQ(s.value("select VORDA.PKG_VORDA.Get_Empresa EMPRESA from dual").toInt(), 1);
    // Written between the install done by the hook and the one done by hand, so a second install
    // that replaced the private table would lose the row.
    hostdb::writeSession(*conn, {{"LANGUAGE", "1"}});
    hostdb::install(*conn); // installing by hand as well keeps the rows visible
    EXPECT_EQ(s.value("select count(*) from vorda.vorda_session").toInt(), 1);

    auto later = db::Connection::open(":memory:");
    // The new connection does not know the routine, which shows that the hook is gone and that the
    // installation belongs to single connections.
    EXPECT_FALSE(later->isFunction("VORDA.PKG_VORDA.GET_EMPRESA"));
}

} // namespace
