// The module library: its main block and the three entry points the host calls.
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "module/U_Erro.h"
#include "module/Units.h"
#include "property/U_PropriedadeRural.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "rtl/formatsettings.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_VORDA.h"
#include "ui/application.h"
#include "ui/desktop.h"

#include <QApplication>

#define VORDA_EXPORT extern "C" __attribute__((visibility("default")))

namespace shell {

// Frees whatever the application object still owns, the report search dialog and every register
// opened non-modally among them, and clears the globals that pointed into it.
void ReleaseApplication()
{
    F_PesquisaGlobal = nullptr;
    F_PesquisaGlobal2 = nullptr;
    F_PesquisaGlobal5 = nullptr;
    F_PesquisaGlobal5Report = nullptr;
    F_Erro = nullptr;
    DataModule_Library = nullptr;
    F_PropriedadeRural = nullptr;
    ui::Application::DestroyInstance();
}

void MainBlock()
{
    if (!QApplication::instance()) throw rtl::Exception("the host has created no application");
    ui::Application& app = ui::App();
    // A start-up that fails part way (an unreadable localizer file) leaves no form behind: the
    // module's code goes away with the library, and forms left in the application would outlive it.
    try {
        F_PesquisaGlobal = ui::CreateForm<TF_PesquisaGlobal>(&app);
        F_PesquisaGlobal2 = ui::CreateForm<TF_PesquisaGlobal2>(&app);
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
        F_PesquisaGlobal5Report = ui::CreateForm<TF_PesquisaGlobal5Report>(&app);
        F_Erro = ui::CreateForm<TF_Erro>(&app);
        DataModule_Library = new TDataModule_Library(&app);
    } catch (...) {
        ReleaseApplication();
        throw;
    }
    rtl::formatSettings().ShortDateFormat = "dd/mm/yyyy";
}

void MainBlockFinalization() { ReleaseApplication(); }

// The exports need the objects of the main block: a failed load or a call after LibExit gets
// an error instead of touching freed objects.
void CheckSynchronisable()
{
    CheckLoaded();
    if (!DataModule_Library) throw rtl::Exception("O módulo já foi finalizado (LibExit); carregue-o de novo.");
}

} // namespace shell

namespace {
// Compared in whole milliseconds, so that exactly three hours passes.
constexpr long long kMaxClockDifference = 3LL * 60 * 60 * 1000;
}

VORDA_EXPORT void DBSync(void*, void* databaseHandle, void*)
{
    shell::CheckSynchronisable();
    ui::Application& app = ui::App();
    app.CreateHandle();
    app.OnException = [](ui::Component* sender, const std::exception& e) {
        if (F_Erro) F_Erro->Translate(sender, e);
        else ui::App().ShowException(e);
    };

    db::Database& database = DataModule_Library->Database1;
    auto* handle = static_cast<db::Connection*>(databaseHandle);
    database.CloseDataSets();
    database.Close();
    database.setHandle(handle);
    std::string parametros;
    LeParametrosSessao(parametros);
    database.setHandle(nullptr);
    database.Params().SetText(parametros);
    database.setHandle(handle);

    int language;
    if (!rtl::TryStrToInt(database.Params().Values("LANGUAGE"), language)) language = 1;
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(language);
}

VORDA_EXPORT void Ex_F_PropriedadeRural(void*, unsigned char modal)
{
    shell::CheckSynchronisable();
    F_PropriedadeRural = ui::CreateForm<TF_PropriedadeRural>(&ui::App());
    if (!modal) {
        F_PropriedadeRural->Show();
        return;
    }
    // The modal form is freed before returning, also when showing it fails.
    struct FreeOnReturn {
        TF_PropriedadeRural* form;
        ~FreeOnReturn() { form->Free(); }
    } guard{F_PropriedadeRural};

    const long long server = rtl::DateTimeToMSecs(DataHoraServidor());
    const long long local = rtl::DateTimeToMSecs(rtl::Now());
    if (server - kMaxClockDifference > local || server + kMaxClockDifference < local)
        ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.", ui::MsgDlgType::Warning,
                       ui::mbOK);
    else guard.form->ShowModal();
}

VORDA_EXPORT void LibExit()
{
    ui::FreeAndNil(F_PesquisaGlobal);
    ui::FreeAndNil(F_PesquisaGlobal2);
    ui::FreeAndNil(F_PesquisaGlobal5);
    ui::FreeAndNil(F_Erro);
    ui::FreeAndNil(DataModule_Library);
}

__attribute__((constructor)) static void ModuleLoad() { shell::InitializeUnits(); }
__attribute__((destructor)) static void ModuleUnload() { shell::FinalizeUnits(); }
