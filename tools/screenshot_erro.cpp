// Saves the error form as a person sees it, as a PNG, for looking at the layout by eye:
//   screenshot_erro [--] FILE [TECHNICAL MESSAGE]   (--help: the usage)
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
#include <string_view>
#include <vector>

namespace {

// The stream is a parameter because requested help goes to standard output, while the usage after
// a wrong call goes to standard error.
void usage(std::FILE* to, const char* program)
{
    std::fprintf(to,
                 "uso: %s [--] ARQUIVO [MENSAGEM]\n"
                 "Grava o formulário de erro, como uma pessoa o vê, no arquivo PNG ARQUIVO.\n"
                 "MENSAGEM é o texto técnico do erro; o banco de demonstração o traduz para o texto mostrado.\n"
                 "  -h, --help  mostra esta ajuda\n",
                 program);
}

} // namespace

int main(int argc, char** argv)
{
    // Options come first; "--" ends them, for a file or message that begins with "-".
    std::vector<std::string> args;
    // Stays true past the first file name, so "a.png --help" still prints the help. After "--"
    // everything is taken literally: "-- -a.png" saves to -a.png.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "-h" || a == "--help")) {
            usage(stdout, argv[0]);
            return 0;
        } else if (options && a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here, being one character long; it counts as a file name.
            std::fprintf(stderr, "%s: opção desconhecida: %s\n", argv[0], argv[i]);
            usage(stderr, argv[0]);
            return 2;
        } else {
            args.emplace_back(a);
        }
    }
    // Wrong usage ends with 2, a failure while making the image with 1.
    if (args.empty() || args.size() > 2) {
        usage(stderr, argv[0]);
        return 2;
    }
    const std::string file = args[0];
    const std::string message =
        args.size() > 1 ? args[1] : "ORA-00001: unique constraint (VORDA_PEC.PK_PROPRIEDADE) violated";
    // Must come before QApplication, which chooses its platform plugin when constructed. A value
    // already set in the environment wins, so the form can also be shown on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        auto conn = db::Connection::open(":memory:");
        hostdb::install(*conn);
        conn->exec("insert into vorda.hostdb_mensagem_erro (ordem, fragmento, mensagem) values (1, ?, ?)",
                   {rtl::Variant("ORA-00001"), rtl::Variant("Registro já cadastrado.")});
        db::Database database(kDatabaseName);
        // The database gets a bare pointer while conn keeps ownership. conn is declared first and
        // so is destroyed after the database.
        database.setHandle(conn.get());

        ui::ScriptedDesktop desk;
        bool saved = false;
        auto* form = ui::CreateForm<TF_Erro>(&ui::App());
        // Registered before Translate, because the handler runs while the form is modal. It takes
        // the picture first and only then clicks the button.
        desk.OnModal(
            [&](ui::Form& f) {
                saved = f.grab().save(QString::fromStdString(file), "PNG");
                form->SpeedButton1->Click();
            },
            "F_Erro");
        form->Translate(nullptr, rtl::Exception(message));
        ui::Application::DestroyInstance();
        // Still false when the PNG could not be written, and also when the handler never ran.
        if (!saved) {
            std::fprintf(stderr, "não foi possível gravar %s\n", file.c_str());
            return 1;
        }
        std::printf("imagem gravada: %s\n", file.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
