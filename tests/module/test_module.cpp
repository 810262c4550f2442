// The module loaded as the host loads it: dlopen, DBSync, Ex_F_PropriedadeRural, LibExit, dlclose.
#include "db/database.h"
#include "db/query.h"
#include "host/db/hostdb.h"
#include "host/moduleloader.h"
#include "last_message.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "soap/registry.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/dbcontrols.h"
#include "ui/form.h"
#include "ui/lang.h"
#include "ui/menus.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <xmmintrin.h>

namespace {

// Drives the built library through its exported calls and checks what they leave in the process:
// components owned by the application object, the attached database handle, the active language,
// messages and forms. SetUp opens a fresh database and loads the library; the tests then mostly
// call DBSync with that connection before opening the form. A scripted desktop plays the person:
// handlers queued with OnModal act on the modal forms, and message texts are collected for the
// assertions. TearDown unloads the library while the connection still exists. The one test outside
// the fixture starts this program again as a child process to see a failed start-up.
std::string modulePath() { return std::string(std::getenv("VORDA_BIN_DIR")) + "/libPropriedadeRural.so"; }

// Looks the component up on every call instead of keeping a pointer, because it goes away with
// LibExit. The exception turns a missing component into a failed test with a readable message.
db::Database& dataBase()
{
    db::Database* d = db::Database::find("Data_Base");
    if (!d) throw std::runtime_error("no Data_Base component");
    return *d;
}

// Exists() is asked first, so after an unload, when the application object is gone, the answer is
// false without a call to App().
bool owned(const char* name) { return ui::Application::Exists() && ui::App().FindComponent(name) != nullptr; }

// The member order matters: members are destroyed in reverse, so the module goes before the
// connection it was given, and the desktop outlives both.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = hostdb::freshTestDatabase();
        module = std::make_unique<host::Module>(modulePath());
    }
    // A test that unloads the library itself leaves module null, hence the check. A test that only
    // called LibExit gets a second LibExit here, so the export has to tolerate being called twice.
    void TearDown() override
    {
        if (module) {
            module->LibExit();
            module.reset();
        }
        // The clock test installs a lambda that refers to its own local variables; it must not
        // stay installed once that test has returned.
        rtl::SetClock(nullptr);
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(desk.problems().empty()) << desk.problems().front();
    }

    long sessionRows() { return long(conn->selectValue("select count(*) from vorda.vorda_session").toInt64()); }

    ui::ScriptedDesktop desk;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<host::Module> module;
};

TEST_F(ModuleTest, LoadCreatesTheSharedObjectsOwnedByTheApplication)
{
    for (const char* name : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report",
                             "F_Erro", "DataModule_Library"})
        EXPECT_TRUE(owned(name)) << name;
    // Loading creates the forms but not yet the application's window handle; that exists after
    // DBSync.
    EXPECT_FALSE(ui::App().HandleAllocated());
    EXPECT_EQ(ui::LangDispatcher::Main().ActiveLanguage(), 1);
}

TEST_F(ModuleTest, ServerClockCheckAllowsExactlyThreeHours)
{
    // Both clocks are fixed, so the difference between them is exactly offsetMs and the limit can
    // be tested without drift.
    const rtl::TDateTime server = rtl::EncodeDateTime(2026, 5, 4, 12, 0, 0, 0);
    conn->setServerClock([server] { return server; });
    module->DBSync(conn.get());
    struct Case {
        long long offsetMs;
        bool shown;
    };
    const long long threeHours = 3LL * 3600 * 1000;
    // The limit is inclusive in both directions: 10,800,000 ms either way still opens the form,
    // while one second more, 10,801,000 ms, brings the warning instead.
    for (Case c : {Case{threeHours, true}, Case{-threeHours, true}, Case{threeHours + 1000, false},
                   Case{-threeHours - 1000, false}, Case{0, true}}) {
        // Drops the messages of the previous case, so the count of one below belongs to this case
        // alone.
        desk.clear();
        rtl::SetClock([&] { return server + rtl::MSecsToDateTime(c.offsetMs); });
        bool modalRan = false;
        // A handler is queued only where the form is due, so modalRan can become true only in
        // those cases.
        if (c.shown)
            desk.OnModal(
                [&](ui::Form& f) {
                    modalRan = true;
                    f.Close();
                },
                "F_PropriedadeRural");
        module->ExFPropriedadeRural(true);
        EXPECT_EQ(modalRan, c.shown) << c.offsetMs;
        auto texts = desk.messageTexts();
        if (c.shown) {
            EXPECT_TRUE(texts.empty()) << c.offsetMs;
        } else {
            ASSERT_EQ(texts.size(), 1u) << c.offsetMs;
            EXPECT_EQ(texts[0], "Data/hora do servidor é muito diferente do computador local.");
            EXPECT_EQ(LAST_MESSAGE(desk).type, ui::MsgDlgType::Warning);
        }
        EXPECT_FALSE(owned("F_PropriedadeRural")) << "the modal form is freed before returning";
    }
}

TEST_F(ModuleTest, NonModalFormsStayOwnedUntilUnload)
{
    module->DBSync(conn.get());
    module->ExFPropriedadeRural(false);
    module->ExFPropriedadeRural(false);
    std::vector<ui::Form*> forms;
    // Two calls make two forms with the same name. FindComponent gives back a single component, so
    // the whole list is walked to collect both.
    for (int i = 0; i < ui::App().ComponentCount(); ++i)
        if (ui::App().Components(i)->Name() == "F_PropriedadeRural")
            forms.push_back(dynamic_cast<ui::Form*>(ui::App().Components(i)));
    ASSERT_EQ(forms.size(), 2u);
    for (ui::Form* f : forms) EXPECT_TRUE(f && f->Visible() && !f->Modal());
    forms[0]->Close();
    EXPECT_FALSE(forms[0]->Visible());
    EXPECT_TRUE(owned("F_PropriedadeRural")) << "closing only hides it";
    // From here on the pointers in forms are dangling, because unloading destroys the forms; only
    // the application's existence is checked afterwards.
    module->LibExit();
    module.reset();
    EXPECT_FALSE(ui::Application::Exists()) << "unloading frees the application object and its forms";
}

TEST_F(ModuleTest, DBSyncWithoutSessionRowsEmptiesTheParameters)
{
    module->DBSync(conn.get());
    EXPECT_EQ(dataBase().Params().Count(), 0u);
    EXPECT_EQ(dataBase().Handle(), conn.get());
    EXPECT_EQ(ui::LangDispatcher::Main().ActiveLanguage(), 1);
    EXPECT_TRUE(ui::App().HandleAllocated());
}

TEST_F(ModuleTest, DBSyncTakesTheSessionRowsAndTheLanguage)
{
    hostdb::writeSession(*conn, {{"LANGUAGE", "2"}, {"DEFAULT COMPANY", "5"}});
    module->DBSync(conn.get());
    // Each session row becomes one NAME=value line ending in CR LF, in the order the rows were
    // written.
    EXPECT_EQ(dataBase().Params().Text(), "LANGUAGE=2\r\nDEFAULT COMPANY=5\r\n");
    EXPECT_EQ(ui::LangDispatcher::Main().ActiveLanguage(), 2);
    // DBSync consumes the rows it reads, so the next call sees only what the host has written
    // since.
    EXPECT_EQ(sessionRows(), 0);

    // A second call repeats every step with its own rows.
    hostdb::writeSession(*conn, {{"DEFAULT COMPANY", "9"}});
    module->DBSync(conn.get());
    EXPECT_EQ(dataBase().Params().Text(), "DEFAULT COMPANY=9\r\n");
    // The parameters are replaced, not merged: without a LANGUAGE row the language goes back to 1
    // instead of staying at the 2 of the first call.
    EXPECT_EQ(ui::LangDispatcher::Main().ActiveLanguage(), 1);
}

TEST_F(ModuleTest, LanguageOutsideTheKnownOnesIsPassedOnAndBadTextGivesOne)
{
    // Numbers pass through unchecked, so 7 stays 7, while text that is no number, such as "x",
    // falls back to 1.
    for (auto [value, expected] : {std::pair{"3", 3}, {"7", 7}, {"x", 1}, {"", 1}}) {
        hostdb::writeSession(*conn, {{"LANGUAGE", value}});
        module->DBSync(conn.get());
        EXPECT_EQ(ui::LangDispatcher::Main().ActiveLanguage(), expected) << value;
    }
}

TEST_F(ModuleTest, AttachingTheHostHandleRunsNoConnectStep)
{
    int calls = 0;
    // Both routines are replaced by counters. The company row below gives a connect step something
    // to select, so a count of zero shows that attaching a handle skips the step altogether.
    for (const char* name : {"VORDA.SET_NLS_PARAMETERS", "VORDA.PKG_VORDA.SET_EMPRESA"})
        conn->defineProcedure(name, [&calls](db::Connection&, db::Args&) { ++calls; });
    hostdb::writeSession(*conn, {{"DEFAULT COMPANY", "5"}});
    module->DBSync(conn.get());
    EXPECT_EQ(calls, 0);
}

TEST_F(ModuleTest, OwnConnectionSelectsTheDefaultCompany)
{
    module->DBSync(conn.get());
    std::vector<rtl::Variant> companies;
    // Open() creates its connection internally, out of the test's reach. The hook runs on each
    // connection as it opens, installs the host's routines and then defines SET_EMPRESA as a
    // recorder of its first argument.
    int hook = db::Connection::addOpenHook([&companies](db::Connection& c) {
        hostdb::install(c);
        c.defineProcedure("VORDA.PKG_VORDA.SET_EMPRESA",
                          [&companies](db::Connection&, db::Args& a) { companies.push_back(a.at(0)); });
    });
    for (auto [value, expected] : {std::pair{"", 1.0}, {"abc", 1.0}, {"7", 7.0}}) {
        db::Database& d = dataBase();
        // With the host's handle detached, Open() has to make a connection of its own from the
        // parameters.
        d.setHandle(nullptr);
        // SetText replaces the whole list, so no company is left from the previous round. With
        // "abc" the line is present but no number, and company 1 is selected; "7" selects 7.
        d.Params().SetText(std::string("PATH=:memory:\n") + (*value ? std::string("DEFAULT COMPANY=") + value : ""));
        companies.clear();
        d.Open();
        ASSERT_EQ(companies.size(), 1u) << value;
        EXPECT_EQ(companies[0].toDouble(), expected) << value;
        d.Close();
    }
    // The hook refers to the local companies vector, so it must be gone before this function
    // returns.
    db::Connection::removeOpenHook(hook);
}

// The host selects its default company on its own session before calling the module, so the
// register's distance column shows that company's figures.
TEST_F(ModuleTest, TheHostsCompanyChoosesTheDistancesShown)
{
    hostdb::loadDemo(*conn);
    auto distanceOfFirstProperty = [&](const std::string& company) {
        // Removes leftover session rows, so DBSync reads only those of the company being tested.
        conn->exec("DELETE FROM vorda.vorda_session");
        hostdb::openHostSession(*conn, "1", company);
        module->DBSync(conn.get());
        // Filled in by the handler below. The modal call returns only after the form has closed,
        // so the value is ready when the lambda returns it.
        rtl::Variant distance;
        desk.OnModal(
            [&](ui::Form& f) {
                auto* source = dynamic_cast<ui::DataSource*>(f.FindComponent("DS_MainTable"));
                db::Query* list = source ? source->DataSet() : nullptr;
                // Locate moves the query to property 1, and FieldByName then reads from that row.
                if (list && list->Locate("ID_PROPRIEDADE_RURAL", {rtl::Variant(1)}))
                    distance = list->FieldByName("Distancia KM").Value();
                f.Close();
            },
            "F_PropriedadeRural");
        module->ExFPropriedadeRural(true);
        return distance;
    };
    // Only the first term depends on the company: 45 + 32 = 77 for company 1 and 220 + 32 = 252
    // for company 2, with the same 32 in both.
    EXPECT_EQ(distanceOfFirstProperty("1").toDouble(), 45 + 32);
    EXPECT_EQ(distanceOfFirstProperty("2").toDouble(), 220 + 32);
}

TEST_F(ModuleTest, LibExitLeavesTheReportSearchToTheUnload)
{
    module->DBSync(conn.get());
    module->LibExit();
    // LibExit frees these five and the database component; the report search and the application
    // object live until the library is unloaded.
    for (const char* name :
         {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_Erro", "DataModule_Library"})
        EXPECT_FALSE(owned(name)) << name;
    EXPECT_TRUE(owned("F_PesquisaGlobal5Report"));
    EXPECT_EQ(db::Database::find("Data_Base"), nullptr);
    module.reset();
    EXPECT_FALSE(ui::Application::Exists());
}

TEST_F(ModuleTest, ExportsAfterLibExitRaiseInsteadOfTouchingFreedObjects)
{
    module->DBSync(conn.get());
    module->LibExit();
    EXPECT_THROW(module->DBSync(conn.get()), std::exception);
    EXPECT_THROW(module->ExFPropriedadeRural(true), std::exception);
    EXPECT_FALSE(owned("F_PropriedadeRural"));
}

TEST_F(ModuleTest, LoadingMasksTheFloatingPointExceptions)
{
    module.reset();
    // Unmasks three traps while the library is out, so the zero expected below can only come from
    // the load that follows.
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    module = std::make_unique<host::Module>(modulePath());
    EXPECT_EQ(fegetexcept(), 0);
    EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u) << "all six masked on the SSE unit too";
    // volatile keeps the compiler from folding the division, so it really runs; with the trap
    // still enabled it would end the process with a signal instead of giving infinity.
    volatile double zero = 0;
    EXPECT_TRUE(std::isinf(1 / zero));
}

TEST_F(ModuleTest, AnErrorAfterLibExitStillReachesThePerson)
{
    module->DBSync(conn.get());
    module->LibExit();
    // The error form was freed by LibExit, so the text arrives as a plain message, with a full
    // stop added at its end.
    ui::App().HandleException(nullptr, std::make_exception_ptr(rtl::Exception("depois do fim")));
    ASSERT_EQ(desk.messageTexts().size(), 1u);
    EXPECT_EQ(desk.messageTexts()[0], "depois do fim.");
}

TEST_F(ModuleTest, DBSyncFailureReachesTheHostWithEarlierStepsDone)
{
    auto bare = db::Connection::open(":memory:"); // no session table
    // The failure comes when the session rows are read. By then the handle is attached and the
    // window handle created, and neither step is undone.
    EXPECT_THROW(module->DBSync(bare.get()), std::exception);
    EXPECT_EQ(dataBase().Handle(), bare.get()) << "the handle stays attached";
    EXPECT_TRUE(ui::App().HandleAllocated());
    // bare is destroyed at the end of this test, before TearDown calls LibExit, so the component
    // must let go of it first.
    dataBase().setHandle(nullptr);
}

TEST_F(ModuleTest, ErrorsReachTheErrorFormWithTheDatabaseText)
{
    // The row pairs a fragment of an error text with a message for the person: the exception below
    // contains ORA-00001, so the form shows the stored mensagem instead of the raw text.
    conn->exec("insert into vorda.hostdb_mensagem_erro (ordem, fragmento, mensagem) values (1, 'ORA-00001', ?)",
               {rtl::Variant("Registro já cadastrado.")});
    module->DBSync(conn.get());
    std::string shown;
    desk.OnModal(
        [&](ui::Form& f) {
            auto* memo = f.Find<ui::Memo>("Memo1");
            shown = memo ? memo->Text() : "";
            f.SetModalResult(ui::mrOk);
        },
        "F_Erro");
    ui::App().HandleException(nullptr,
                              std::make_exception_ptr(rtl::Exception("ORA-00001: unique constraint violated")));
    EXPECT_EQ(shown, "Registro já cadastrado.");
}

// A person types letters into the farmer's code of the register: the error form speaks
// Portuguese, and the conversion's own text is what the copy hands over as technical.
TEST_F(ModuleTest, ALetterWhereANumberGoesReadsInPortugueseOnTheErrorForm)
{
    hostdb::loadDemo(*conn);
    module->DBSync(conn.get());
    std::string shown, copied;
    // The modal forms in the order they come up: the register, then the error form over it.
    desk.OnModal(
        [&](ui::Form& f) {
            auto* code = f.findChild<QLineEdit*>("Edit1");
            ASSERT_NE(code, nullptr);
            code->setFocus();
            QTest::keyClicks(code, "12a");
            // The click tries to convert "12a" and fails, and the error form runs before this call
            // returns. Close() on the register therefore comes after the error form has been
            // dismissed.
            QTest::mouseClick(f.findChild<QAbstractButton*>("B_Localiza"), Qt::LeftButton);
            f.Close();
        },
        "F_PropriedadeRural");
    desk.OnModal(
        [&](ui::Form& f) {
            shown = f.Find<ui::Memo>("Memo1")->Text();
            auto* copy = dynamic_cast<ui::MenuItem*>(f.FindComponent("Copiarinformaestcnicas1"));
            ASSERT_NE(copy, nullptr);
            copy->Click();
            copied = desk.clipboard;
            f.SetModalResult(ui::mrOk);
        },
        "F_Erro");
    module->ExFPropriedadeRural(true);
    EXPECT_EQ(shown, "O valor informado não é um número inteiro válido.");
    // The form shows the translated sentence, while the copied text keeps the original English one
    // under its heading.
    EXPECT_NE(copied.find("****** Mensagem Técnica ******\r\n'12a' is not a valid integer value"), std::string::npos)
        << copied;
}

TEST_F(ModuleTest, LoadingRegistersTheTransportManagementEndpointsInTheirOrder)
{
    // Each load of the library registers its units again, in the unit table's order.
    module->LibExit();
    module.reset();
    // Cleared between unload and load, so the log holds the registrations of the second load only.
    soap::ClearRegistrationLog();
    module = std::make_unique<host::Module>(modulePath());
    std::vector<std::string> interfaces;
    // "RegisterInterface(" is 18 characters long, and the name runs from there to the first comma:
    // with the comma at position 22, substr(18, 4) gives INFe.
    for (const std::string& line : soap::RegistrationLog())
        if (line.rfind("RegisterInterface(", 0) == 0) interfaces.push_back(line.substr(18, line.find(',') - 18));
    // A name that is not in the list gets the index interfaces.size().
    auto at = [&](const char* name) {
        return std::find(interfaces.begin(), interfaces.end(), name) - interfaces.begin();
    };
    // Between the invoice-listing service and the data-module server.
    EXPECT_LT(at("InvoiceCareServicesSoap"), at("ICargas"));
    EXPECT_LT(at("IMDFe"), at("IKPX"));
    EXPECT_LT(at("ICargas"), at("INFe"));
    EXPECT_LT(at("INFe"), at("ICTe"));
    EXPECT_LT(at("ICTe"), at("IMDFe"));
    // Closes the chain: each name must come before the next and the last before the end, so all
    // five, from InvoiceCareServicesSoap to IMDFe, were really found.
    EXPECT_LT(at("IMDFe"), long(interfaces.size()));
}

TEST_F(ModuleTest, LoadingRegistersTheRiskManagementDeclarationsFirstAndLast)
{
    module->LibExit();
    module.reset();
    soap::ClearRegistrationLog();
    module = std::make_unique<host::Module>(modulePath());
    const std::vector<std::string> log = soap::RegistrationLog();
    std::vector<std::string> interfaces;
    std::vector<size_t> ismp; // where each declaration of the service starts in the log
    // The position in the full log is kept, not the one among the interfaces, because the counts
    // at the end include every kind of registration.
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("RegisterInterface(", 0) != 0) continue;
        interfaces.push_back(log[i].substr(18, log[i].find(',') - 18));
        if (interfaces.back() == "ISMP") ismp.push_back(i);
    }
    ASSERT_EQ(ismp.size(), 2u);
    // The production declaration between route optimisation and the freight-payment card...
    const std::vector<std::string> order = {"VisiLog_Rotas_PRO_WSSoap", "ISMP", "WSTransacional", "ATMWebSvrPortType",
                                            "ISMP"};
    auto from = std::find(interfaces.begin(), interfaces.end(), order.front());
    // Guards the range copy below: five entries must follow the first match, or the iterator would
    // run past the end.
    ASSERT_GE(interfaces.end() - from, long(order.size()));
    EXPECT_EQ(std::vector<std::string>(from, from + long(order.size())), order);
    EXPECT_EQ(interfaces.back(), "ISMP");
    // ...and the other one last: every registration after its start is its own (174 of them).
    EXPECT_EQ(log.size() - ismp[1], 174u);
    EXPECT_GE(ismp[1] - ismp[0], 174u);
}

// Run in a copy of this program placed beside an unreadable "traducaodevexpress.ini": the data
// module's start-up fails after the shared search forms and the error form were created.
constexpr const char* kFailedStartUpChild = "VORDA_FAILED_STARTUP_CHILD";

TEST(ModuleLoad, FailedStartUpLeavesNothingBehind)
{
    // The child runs this same test body; the variable sends it into the checks instead of
    // starting yet another child.
    if (std::getenv(kFailedStartUpChild)) {
        auto conn = hostdb::freshTestDatabase();
        // A failed start-up does not throw here. The module keeps the error, and the exports raise
        // it when they are called.
        host::Module module(modulePath());
        EXPECT_FALSE(ui::Application::Exists()) << "the forms created before the failure are gone";
        try {
            module.DBSync(conn.get());
            ADD_FAILURE() << "DBSync must raise the load error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("traducaodevexpress.ini"), std::string::npos) << e.what();
        }
        EXPECT_THROW(module.ExFPropriedadeRural(true), std::exception);
        module.unload();
        EXPECT_FALSE(ui::Application::Exists());
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("test_module");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    // A directory with the file's name exists but cannot be read as a file, whatever rights the
    // user running the tests has.
    ASSERT_TRUE(QDir(dir.path()).mkdir("traducaodevexpress.ini"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFailedStartUpChild, "1");
    child.setProcessEnvironment(env);
    // Forwarding puts the child's own assertion messages into this test's output.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(copy, {"--gtest_filter=ModuleLoad.FailedStartUpLeavesNothingBehind"});
    ASSERT_TRUE(child.waitForFinished(-1));
    // A crash is told apart from failed expectations: the exit code below means something only
    // after a normal exit.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin;
    // offscreen lets the widgets work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
