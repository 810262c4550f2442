// The shared data module: its database component, the company selection and the grid localizer.
#include "services/U_Datamodule_Library.h"

#include "hostdb.h"
#include "qt_test_env.h"
#include "rtl/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class DataModuleTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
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
        std::ofstream(folder / "traducaodevexpress.ini", std::ios::binary) << text;
    }

    fs::path folder;
    TDataModule_Library* dm = nullptr;
};

TEST_F(DataModuleTest, DesignTimeComponent)
{
    EXPECT_EQ(db::Database::find("data_base"), &dm->Database1);
    EXPECT_EQ(dm->Database1.Params().Values("DEFAULT COMPANY"), "1");
    EXPECT_EQ(dm->Database1.Params().Count(), 18u);
    EXPECT_FALSE(dm->Database1.Connected());
    EXPECT_EQ(dm->siLangDispatcher_Main.NumOfLanguages(), 3);
}

TEST_F(DataModuleTest, LocalizerTakesTheSecondLanguageOfTheFileClamped)
{
    dm->LoadLocalizer(folder.string());
    EXPECT_FALSE(dm->cxLocalizer.Active) << "no file: nothing happens";

    writeIni("[Portuguese]\nsGridNoDataInfo=<Sem dados>\n[Spanish]\nsGridNoDataInfo=<Sin datos>\n[English]\n");
    dm->LoadLocalizer(folder.string());
    EXPECT_TRUE(dm->cxLocalizer.Active);
    EXPECT_EQ(dm->cxLocalizer.LanguageIndex(), 1);
    EXPECT_EQ(dm->cxLocalizer.Text("sGridNoDataInfo", "<No data>"), "<Sin datos>");
    EXPECT_EQ(dm->cxLocalizer.Text("sOther", "built-in"), "built-in");

    writeIni("[Portuguese]\nsGridNoDataInfo=<Sem dados>\n");
    dm->LoadLocalizer(folder.string());
    EXPECT_EQ(dm->cxLocalizer.LanguageIndex(), 0);
    EXPECT_EQ(dm->cxLocalizer.Text("sGridNoDataInfo", "<No data>"), "<Sem dados>");
}

TEST_F(DataModuleTest, UnreadableLocalizerFileRaises)
{
    fs::create_directories(folder / "traducaodevexpress.ini");
    EXPECT_THROW(dm->LoadLocalizer(folder.string()), rtl::Exception);
}

TEST_F(DataModuleTest, SetEmpresaSelectsTheSessionCompany)
{
    auto conn = hostdb::freshTestDatabase();
    dm->Database1.setHandle(conn.get());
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
    int hook = db::Connection::addOpenHook([&empresa](db::Connection& c) {
        c.defineProcedure("VORDA.SET_NLS_PARAMETERS",
                          [](db::Connection&, db::Args&) { throw rtl::Exception("ORA-01924: role not granted"); });
        c.defineProcedure("VORDA.PKG_VORDA.SET_EMPRESA", [&empresa](db::Connection&, db::Args&) { ++empresa; });
    });
    dm->Database1.Params().SetText("PATH=:memory:");
    try {
        dm->Database1.Open();
        ADD_FAILURE() << "the failing connect step must reach the caller";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find("s3gr3d0"), std::string::npos) << e.what();
    }
    EXPECT_EQ(empresa, 0) << "a failing step ends the connect step";
    db::Connection::removeOpenHook(hook);
    ::unsetenv("VORDA_ROLE_PASSWORD");
}

} // namespace
