// Stand-in host: opens the host database, hands its connection and session parameters to the
// module, and opens the rural-property register the way the enterprise system does.
#include "db/connection.h"
#include "db/errors.h"
#include "host/db/hostdb.h"
#include "host/moduleloader.h"
#include "rtl/convert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <utility>

namespace {

// Saves the first top-level window the module shows as a PNG, then closes it, so the main job
// can be looked at on a machine without a display.
class FirstWindowGrabber : public QObject {
public:
    explicit FirstWindowGrabber(QString path) : path_(std::move(path)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow() && !w->inherits("QMenu")) {
                done_ = true;
                QTimer::singleShot(300, w, [this, w] {
                    bool ok = w->grab().save(path_, "PNG");
                    std::fprintf(stderr, ok ? "imagem gravada: %s\n" : "não foi possível gravar %s\n",
                                 qPrintable(path_));
                    saved_ = ok;
                    // Closed as a person closes it, through its Sair button when it has one: the
                    // host then ends as it would.
                    if (auto* sair = w->findChild<QAbstractButton*>("B_Sair")) sair->click();
                    else w->close();
                });
            }
        }
        return false;
    }

public:
    bool saved() const { return saved_; }

private:
    QString path_;
    bool done_ = false;
    bool saved_ = false;
};

// Opens the editor of the register's first property and saves each of its pages (and the pages
// inside them) as a PNG in a folder, then closes both windows: the editor can be looked at on a
// machine without a display. Works through the widgets' names only, as a person's clicks would.
class EditorGrabber : public QObject {
public:
    explicit EditorGrabber(QString folder) : folder_(std::move(folder)) {}
    int saved() const { return saved_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || w->inherits("QMenu")) return false;
        // A message the run did not expect is shown on the console and answered, never waited for.
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            std::fprintf(stderr, "mensagem: %s\n", qPrintable(box->text()));
            QTimer::singleShot(200, box, [box] { box->reject(); });
            return false;
        }
        const QString name = w->objectName();
        if (name == "F_PropriedadeRural" && !registerSeen_) {
            registerSeen_ = true;
            QTimer::singleShot(200, w, [w] { openEditor(w); });
        } else if (name == "F_PropriedadeRuralDetalhe" && !editorSeen_) {
            editorSeen_ = true;
            QTimer::singleShot(200, w, [this, w] {
                grabPages(w);
                w->close();
            });
        } else if (name == "F_PropriedadeRuralDetalheDocumentos") {
            QTimer::singleShot(200, w, [this, w] {
                save(w, "documento");
                w->close();
            });
        }
        return false;
    }

private:
    static void click(QWidget* window, const char* name)
    {
        if (auto* b = window->findChild<QAbstractButton*>(name)) b->click();
    }

    // A farmer's code makes the record buttons usable; Altera opens the current row.
    static void openEditor(QWidget* w)
    {
        if (auto* code = w->findChild<QLineEdit*>("Edit1")) code->setText("102");
        click(w, "B_Altera");
        w->close();
        QApplication::quit();
    }

    void save(QWidget* w, const QString& what)
    {
        QCoreApplication::processEvents();
        const QString path =
            QDir(folder_).filePath(QString("editor-%1-%2.png").arg(++count_, 2, 10, QChar('0')).arg(what));
        const bool ok = w->grab().save(path, "PNG");
        std::fprintf(stderr, ok ? "imagem gravada: %s\n" : "não foi possível gravar %s\n", qPrintable(path));
        if (ok) ++saved_;
    }

    static QString slug(QString caption)
    {
        caption.remove('&');
        QString out;
        for (QChar c : caption.normalized(QString::NormalizationForm_D))
            if (c.isLetterOrNumber() && c.unicode() < 128) out += c.toLower();
            else if (!out.isEmpty() && !out.endsWith('-') && (c.isSpace() || c == '/')) out += '-';
        return out;
    }

    void grabPages(QWidget* w)
    {
        auto* pages = w->findChild<QTabWidget*>("PageControl1");
        if (!pages) return;
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QWidget* page = pages->widget(i);
            auto* inner = page->findChild<QTabWidget*>();
            if (!inner) {
                save(w, slug(pages->tabText(i)));
            } else {
                for (int j = 0; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    save(w, slug(pages->tabText(i)) + "-" + slug(inner->tabText(j)));
                }
            }
            if (page->objectName() == "TabSheet3") click(w, "btnAlterarDocumentos");
        }
        pages->setCurrentIndex(0);
    }

    QString folder_;
    bool registerSeen_ = false;
    bool editorSeen_ = false;
    int count_ = 0;
    int saved_ = 0;
};

// Without a display Qt's own failure names a platform plugin, which tells a newcomer nothing.
// A screenshot needs no display: it is taken on the offscreen platform.
bool noDisplay(int argc, char** argv)
{
    auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return false;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--screenshot")) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            return false;
        }
    std::fprintf(stderr, "vorda_host: nenhuma tela encontrada (DISPLAY e WAYLAND_DISPLAY não estão definidas).\n"
                         "Para ver o cadastro sem tela, grave uma imagem dele:\n"
                         "  ./dev.sh run --screenshot cadastro.png\n");
    return true;
}

// The language the host passes to the module (1 Portuguese, 2 Spanish, 3 English), read from
// the command line before anything is shown; what the module would not take reads as 1.
int languageOf(int argc, char** argv)
{
    std::string_view value;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--language" && i + 1 < argc) value = argv[i + 1];
        else if (a.starts_with("--language=")) value = a.substr(11);
    }
    int n = 1;
    return rtl::TryStrToInt(value, n) ? n : 1;
}

// Qt's own texts (its dialogs, the command line's help) in the session's language, from the
// translations Qt ships (Debian's qt6-translations-l10n). English is Qt's own.
void loadQtTranslation(QApplication& app, int language)
{
    const char* locale = language == 2 ? "es" : language == 3 ? nullptr : "pt_BR";
    if (!locale) return;
    auto* translator = new QTranslator(&app);
    if (translator->load(QString("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        return;
    }
    delete translator;
    std::fprintf(stderr,
                 "vorda_host: aviso: as traduções do Qt (%s) não foram encontradas em %s; os diálogos do Qt "
                 "aparecem em inglês. Instale o pacote qt6-translations-l10n.\n",
                 locale, qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

// Non-modally the register only hides when it is closed: the host's own loop ends once none of
// its windows is visible any more.
class LastWindowWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            // Checked once the hiding is over: another window may be on its way.
            QTimer::singleShot(0, this, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible()) return;
                QApplication::quit();
            });
        return false;
    }
};

// Why a server refused the session, in the person's words; the client library's own text only
// when it names a cause not listed here.
std::string connectCause(const std::string& reason)
{
    static const std::pair<const char*, const char*> causes[] = {
        {"Connection refused", "nenhum servidor aceita conexões nesse endereço e porta."},
        {"could not translate host name", "o nome do servidor não foi encontrado."},
        {"Network is unreachable", "a rede do servidor não pode ser alcançada."},
        {"No route to host", "a rede do servidor não pode ser alcançada."},
        {"timeout expired", "o servidor não respondeu a tempo."},
        {"password authentication failed", "o usuário ou a senha foram recusados."},
        {"no password supplied", "o servidor pede uma senha, que não foi informada."},
        {"no pg_hba.conf entry", "o servidor não aceita este usuário a partir deste computador."},
        {"role \"", "o usuário não existe no servidor."},
        {"does not exist", "o banco de dados não existe no servidor."},
        {"too many clients", "o servidor não aceita mais conexões agora."},
        {"starting up", "o servidor está sendo iniciado; tente novamente em instantes."},
        {"shutting down", "o servidor está sendo desligado."},
        {"SSL", "a conexão segura (SSL) com o servidor não pôde ser estabelecida."},
    };
    for (const auto& [fragment, cause] : causes)
        if (reason.find(fragment) != std::string::npos) return cause;
    return "resposta do servidor: " + reason;
}

// What the person reads when the host cannot start: Portuguese, the server's address under
// its own label, and why the server refused.
std::string failureText(const std::exception& e)
{
    if (const auto* refused = dynamic_cast<const db::EConnectError*>(&e))
        return "não foi possível conectar ao servidor de banco de dados.\n"
               "Servidor: " +
               refused->address() + "\nMotivo: " + connectCause(refused->reason()) +
               "\nVerifique se o servidor está no ar e aceita conexões nesse endereço, e se o usuário e a senha "
               "estão corretos.";
    return e.what();
}

} // namespace

int main(int argc, char** argv)
{
    if (noDisplay(argc, argv)) return 2;
    QApplication app(argc, argv);
    QApplication::setApplicationName("vorda_host");
    loadQtTranslation(app, languageOf(argc, argv));

    QCommandLineParser cli;
    cli.setApplicationDescription("Host substituto do módulo de cadastro de propriedades rurais.");
    cli.addHelpOption();
    QCommandLineOption dbOpt("db",
                             "Pasta do banco de dados do host (padrão: o banco de demonstração), ou um banco "
                             "PostgreSQL em postgresql://usuario@servidor:porta/banco.",
                             "pasta ou URI");
    QCommandLineOption langOpt("language", "Idioma: 1 português, 2 espanhol, 3 inglês.", "n", "1");
    QCommandLineOption companyOpt("company", "Código da empresa padrão.", "código", "1");
    QCommandLineOption nonModalOpt("non-modal",
                                   "Abre o cadastro de forma não modal, no laço de eventos do próprio host.");
    QCommandLineOption shotOpt("screenshot", "Grava a primeira janela exibida num arquivo PNG e termina.", "arquivo");
    QCommandLineOption editorShotOpt("screenshot-editor",
                                     "Abre a edição da primeira propriedade, grava cada uma de suas páginas num "
                                     "arquivo PNG na pasta e termina.",
                                     "pasta");
    QCommandLineOption moduleOpt("module", "Caminho da biblioteca do módulo.", "arquivo");
    cli.addOptions({dbOpt, langOpt, companyOpt, nonModalOpt, shotOpt, editorShotOpt, moduleOpt});
    cli.process(app);

    // The company code goes to the database session as a number.
    double company = 0;
    if (!rtl::TryStrToFloat(cli.value(companyOpt).toStdString(), company)) {
        std::fprintf(stderr, "vorda_host: código de empresa inválido: \"%s\". Informe o código numérico da empresa.\n",
                     qPrintable(cli.value(companyOpt)));
        return 2;
    }

    const QString binDir = QCoreApplication::applicationDirPath();
    const QString dbFolder = cli.isSet(dbOpt) ? cli.value(dbOpt) : binDir + "/demo-db";
    const QString modulePath = cli.isSet(moduleOpt) ? cli.value(moduleOpt) : binDir + "/libPropriedadeRural.so";

    std::unique_ptr<FirstWindowGrabber> grabber;
    if (cli.isSet(shotOpt)) {
        grabber = std::make_unique<FirstWindowGrabber>(cli.value(shotOpt));
        app.installEventFilter(grabber.get());
    }
    std::unique_ptr<EditorGrabber> editorGrabber;
    if (cli.isSet(editorShotOpt)) {
        QDir().mkpath(cli.value(editorShotOpt));
        editorGrabber = std::make_unique<EditorGrabber>(cli.value(editorShotOpt));
        app.installEventFilter(editorGrabber.get());
    }

    try {
        // A server database is named by its URI; a folder by its absolute path.
        const std::string database = hostdb::isServer(dbFolder.toStdString())
                                         ? dbFolder.toStdString()
                                         : QDir(dbFolder).absolutePath().toStdString();
        auto conn = hostdb::openDemo(database);
        hostdb::openHostSession(*conn, cli.value(langOpt).toStdString(), cli.value(companyOpt).toStdString());

        host::Module module(modulePath.toStdString());
        module.DBSync(conn.get());
        const bool modal = !cli.isSet(nonModalOpt);
        LastWindowWatcher watcher;
        if (!modal) app.installEventFilter(&watcher);
        module.ExFPropriedadeRural(modal);
        if (!modal) app.exec();
        app.removeEventFilter(&watcher);
        module.LibExit();
        module.unload();
        if (grabber && !grabber->saved()) return 1;
        if (editorGrabber && editorGrabber->saved() == 0) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorda_host: %s\n", failureText(e).c_str());
        return 1;
    }
    return 0;
}
