// The shared data module: its database component, the company selection and the grid localizer.
#include "services/U_Datamodule_Library.h"

#include "db/query.h"
#include "hostdb.h"
#include "qt_test_env.h"
#include "rtl/errors.h"
#include "ui/dbgrid.h"
#include "ui/form.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <algorithm>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Creates a new data module for each test and a temporary folder for its translation file. A
// localizer test writes the file with writeIni and then calls LoadLocalizer, which has to be
// called again after each change. The module starts unconnected, and a test either lends it a
// connection with setHandle or lets Database1 open its own.
class DataModuleTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("vorda_dm_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        dm = new TDataModule_Library(&ui::App());
    }
    void TearDown() override
    {
        delete dm;
        fs::remove_all(folder);
        UiTest::TearDown();
    }
    void writeIni(const std::string& text)
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before LoadLocalizer reads it. A second call replaces the whole file.
        std::ofstream(folder / "traducaodevexpress.ini", std::ios::binary) << text;
    }

    fs::path folder;
    TDataModule_Library* dm = nullptr;
};

TEST_F(DataModuleTest, DesignTimeComponent)
{
    // The name is found in lower case although queries write it as "Data_Base", so the lookup
    // ignores case.
    EXPECT_EQ(db::Database::find("data_base"), &dm->Database1);
    EXPECT_EQ(dm->Database1.Params().Values("DEFAULT COMPANY"), "1");
    EXPECT_EQ(dm->Database1.Params().Count(), 18u);
    EXPECT_FALSE(dm->Database1.Connected());
    EXPECT_EQ(dm->siLangDispatcher_Main.NumOfLanguages(), 3);
}

TEST_F(DataModuleTest, LocalizerTakesTheSecondLanguageOfTheFileClamped)
{
    // A missing file is accepted quietly, unlike one that exists and cannot be read, which raises.
    dm->LoadLocalizer(folder.string());
    EXPECT_FALSE(dm->cxLocalizer.Active) << "no file: nothing happens";

    writeIni("[Portuguese]\nsGridNoDataInfo=<Sem dados>\n[Spanish]\nsGridNoDataInfo=<Sin datos>\n[English]\n");
    dm->LoadLocalizer(folder.string());
    EXPECT_TRUE(dm->cxLocalizer.Active);
    // The index counts from 0, so 1 is the second section, Spanish. With the one-section file
    // below it has to drop to 0 instead of pointing past the end.
    EXPECT_EQ(dm->cxLocalizer.LanguageIndex(), 1);
    EXPECT_EQ(dm->cxLocalizer.Text("sGridNoDataInfo", "<No data>"), "<Sin datos>");
    // An entry that the file lacks gives back the text passed by the caller.
    EXPECT_EQ(dm->cxLocalizer.Text("sOther", "built-in"), "built-in");

    writeIni("[Portuguese]\nsGridNoDataInfo=<Sem dados>\n");
    dm->LoadLocalizer(folder.string());
    EXPECT_EQ(dm->cxLocalizer.LanguageIndex(), 0);
    EXPECT_EQ(dm->cxLocalizer.Text("sGridNoDataInfo", "<No data>"), "<Sem dados>");
}

// The grid's own texts, here the context menu of a cell editor, take the translation file's
// entries where it has them.
TEST_F(DataModuleTest, TheFilesEntriesNameTheGridsContextMenus)
{
    // This connection dies at the end of the test, before TearDown deletes the module, so the
    // handle has to be taken back first.
    auto conn = hostdb::freshTestDatabase();
    dm->Database1.setHandle(conn.get());
    conn->exec("insert into vorda_fin.cep (cep, logradouro) values ('68550-000', 'PRIMEIRA LINHA DO TEXTO')");
    db::Query q("Data_Base");
    q.SQL().Add("select logradouro texto from vorda_fin.cep");
    q.setCachedUpdates(true);
    q.Open();
    auto* f = ui::CreateForm<ui::Form>(&ui::App());
    f->SetClientSize(420, 420);
    auto* ds = new ui::DataSource(f, "ds", &q);
    auto* g = new ui::CxGrid(f, f, "grid");
    g->SetBounds(0, 0, 400, 200);
    g->SetDataSource(ds);
    g->AddColumn("TEXTO", "Texto", 200);
    ShowActive(f);
    QTableView* v = g->Site();
    const QModelIndex cell = g->Model().index(0, 0);

    // The texts of the menu that a right click on w brings up.
    auto menuOf = [&](QWidget* w) {
        // The event is sent straight to the widget, so the menu does not depend on where the mouse
        // pointer is.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &click);
        std::vector<std::string> texts;
        auto* menu = w->findChild<QMenu*>();
        if (!menu) return texts;
        // Qt puts the shortcut after a tab in the action's text, so only the part before it is
        // compared.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts.push_back(a->text().section('\t', 0, 0).toStdString());
        menu->close();
        // The menu is found as a child of the widget, so one left behind could be taken for the
        // next menu.
        delete menu;
        return texts;
    };
    // Opens a new cell editor on each call and drops it with Escape, so the menu is built with the
    // entries loaded at that moment and the cell keeps its value.
    auto editorMenu = [&] {
        v->setCurrentIndex(cell);
        v->edit(cell);
        auto* editor = v->viewport()->findChild<QLineEdit*>();
        EXPECT_NE(editor, nullptr);
        auto texts = editor ? menuOf(editor) : std::vector<std::string>{};
        if (editor) QTest::keyClick(editor, Qt::Key_Escape);
        return texts;
    };
    auto has = [](const std::vector<std::string>& texts, const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };

    // Without a file the toolkit's own texts; with one, its entries where it has them.
    const std::vector<std::string> before = editorMenu();
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(has(before, "Copiar o texto"));
    // The Copy entry differs between the two sections, so a menu that used the first language
    // would fail below.
    writeIni("[Portuguese]\ncxSEditCopy=Copiar em português\n[Spanish]\ncxSEditCopy=Copiar o texto\n"
             "cxSEditSelectAll=Marcar tudo\n");
    dm->LoadLocalizer(folder.string());
    const std::vector<std::string> after = editorMenu();
    EXPECT_TRUE(has(after, "Copiar o texto"));
    EXPECT_TRUE(has(after, "Marcar tudo"));
    EXPECT_EQ(after.size(), before.size()) << "the other actions keep their texts";
    // A changed entry changes the text shown.
    writeIni("[Portuguese]\n[Spanish]\ncxSEditCopy=Copiar seleção\n");
    dm->LoadLocalizer(folder.string());
    EXPECT_TRUE(has(editorMenu(), "Copiar seleção"));
    // A file without the entries leaves the toolkit's texts.
    writeIni("[Portuguese]\n[Spanish]\n");
    dm->LoadLocalizer(folder.string());
    // Compares the whole menu with the one seen before a file was loaded, so texts from earlier
    // files must not linger.
    EXPECT_EQ(editorMenu(), before);
    f->Free();
    dm->Database1.setHandle(nullptr);
}

TEST_F(DataModuleTest, UnreadableLocalizerFileRaises)
{
    // A folder with the file's name exists but cannot be read as a file, whatever rights the test
    // runs with.
    fs::create_directories(folder / "traducaodevexpress.ini");
    EXPECT_THROW(dm->LoadLocalizer(folder.string()), rtl::Exception);
}

TEST_F(DataModuleTest, SetEmpresaSelectsTheSessionCompany)
{
    auto conn = hostdb::freshTestDatabase();
    dm->Database1.setHandle(conn.get());
    // The company belongs to the database session, so it is read back through the same connection
    // that the module was given.
    dm->SetEmpresa(3);
    EXPECT_EQ(conn->callFunction("VORDA.PKG_VORDA.GET_EMPRESA", {}).toDouble(), 3.0);
    dm->Database1.setHandle(nullptr);
}

TEST_F(DataModuleTest, OwnConnectionSetsTheLanguageParametersThenTheCompany)
{
    std::vector<std::string> calls;
    int hook = db::Connection::addOpenHook([&calls](db::Connection& c) {
        c.defineProcedure("VORDA.SET_NLS_PARAMETERS", [&calls](db::Connection&, db::Args&) { calls.push_back("NLS"); });
        c.defineProcedure("VORDA.PKG_VORDA.SET_EMPRESA",
                          [&calls](db::Connection&, db::Args& a) { calls.push_back("EMPRESA " + a.at(0).toString()); });
    });
    // The company comes from the parameters, so 7 must reach SET_EMPRESA, and after the language
    // call.
    dm->Database1.Params().SetText("PATH=:memory:\nDEFAULT COMPANY=7");
    dm->Database1.Open();
    EXPECT_EQ(calls, (std::vector<std::string>{"NLS", "EMPRESA 7"}));
    dm->Database1.Close();
    db::Connection::removeOpenHook(hook);
}

TEST_F(DataModuleTest, RolePasswordNeverShowsInAnError)
{
    ::setenv("VORDA_ROLE_PASSWORD", "s3gr3d0", 1);
    int empresa = 0;
    // Here the first step of connecting throws and the second one counts its calls, so the counter
    // shows whether connecting went on after the error.
    int hook = db::Connection::addOpenHook([&empresa](db::Connection& c) {
        c.defineProcedure("VORDA.SET_NLS_PARAMETERS",
                          [](db::Connection&, db::Args&) { throw rtl::Exception("ORA-01924: role not granted"); });
        c.defineProcedure("VORDA.PKG_VORDA.SET_EMPRESA", [&empresa](db::Connection&, db::Args&) { ++empresa; });
    });
    dm->Database1.Params().SetText("PATH=:memory:");
    try {
        dm->Database1.Open();
        // Reached only if Open swallows the error. The failure is noted without leaving the test,
        // so the hook is still removed below.
        ADD_FAILURE() << "the failing connect step must reach the caller";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find("s3gr3d0"), std::string::npos) << e.what();
    }
    EXPECT_EQ(empresa, 0) << "a failing step ends the connect step";
    db::Connection::removeOpenHook(hook);
    ::unsetenv("VORDA_ROLE_PASSWORD");
}

} // namespace
