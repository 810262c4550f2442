// Saves the error form as a person sees it, as a PNG, for looking at the layout by eye:
//   screenshot_erro FILE [TECHNICAL MESSAGE]
// Runs offscreen on an in-memory host database whose message table turns the message into
// the user's text.
#include "host/db/hostdb.h"
#include "module/U_Erro.h"
#include "services/U_Datamodule_Library.h"

#include "db/connection.h"
#include "db/database.h"
#include "rtl/errors.h"
#include "ui/application.h"
#include "ui/scripted.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [MESSAGE]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const std::string message = argc > 2 ? argv[2] : "ORA-00001: unique constraint (VORDA_PEC.PK_PROPRIEDADE) violated";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        auto conn = db::Connection::open(":memory:");
        hostdb::install(*conn);
        conn->exec("insert into vorda.hostdb_mensagem_erro (ordem, fragmento, mensagem) values (1, ?, ?)",
                   {rtl::Variant("ORA-00001"), rtl::Variant("Registro já cadastrado.")});
        db::Database database(kDatabaseName);
        database.setHandle(conn.get());

        ui::ScriptedDesktop desk;
        bool saved = false;
        auto* form = ui::CreateForm<TF_Erro>(&ui::App());
        desk.OnModal(
            [&](ui::Form& f) {
                saved = f.grab().save(QString::fromStdString(file), "PNG");
                form->SpeedButton1->Click();
            },
            "F_Erro");
        form->Translate(nullptr, rtl::Exception(message));
        ui::Application::DestroyInstance();
        if (!saved) {
            std::fprintf(stderr, "could not save %s\n", file.c_str());
            return 1;
        }
        std::printf("saved %s\n", file.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
