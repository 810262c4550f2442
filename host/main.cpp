// Stand-in host: opens the host database, hands its connection and session parameters to the
// module, and opens the rural-property register the way the enterprise system does.
#include "db/connection.h"
#include "host/db/hostdb.h"
#include "host/moduleloader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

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
                    std::fprintf(stderr, ok ? "saved %s\n" : "could not save %s\n", qPrintable(path_));
                    saved_ = ok;
                    w->close();
                    QApplication::quit();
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
            std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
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
        std::fprintf(stderr, ok ? "saved %s\n" : "could not save %s\n", qPrintable(path));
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
    std::fprintf(stderr, "vorda_host: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                         "To see the register without a display, save a screenshot of it:\n"
                         "  ./dev.sh run --screenshot register.png\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (noDisplay(argc, argv)) return 2;
    QApplication app(argc, argv);
    QApplication::setApplicationName("vorda_host");

    QCommandLineParser cli;
    cli.setApplicationDescription("Stand-in host of the rural-property register module.");
    cli.addHelpOption();
    QCommandLineOption dbOpt("db",
                             "Folder of the host database (default: the demo database), or a PostgreSQL "
                             "database as postgresql://user@host:port/database.",
                             "folder or URI");
    QCommandLineOption langOpt("language", "Language: 1 Portuguese, 2 Spanish, 3 English.", "n", "1");
    QCommandLineOption companyOpt("company", "Default company code.", "code", "1");
    QCommandLineOption nonModalOpt("non-modal", "Open the register non-modally and run the host's own event loop.");
    QCommandLineOption shotOpt("screenshot", "Save the first window shown as a PNG file and exit.", "file");
    QCommandLineOption editorShotOpt("screenshot-editor",
                                     "Open the first property's editor, save each of its pages as a PNG file in a "
                                     "folder and exit.",
                                     "folder");
    QCommandLineOption moduleOpt("module", "Path of the module library.", "file");
    cli.addOptions({dbOpt, langOpt, companyOpt, nonModalOpt, shotOpt, editorShotOpt, moduleOpt});
    cli.process(app);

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
        module.ExFPropriedadeRural(modal);
        if (!modal) app.exec();
        module.LibExit();
        module.unload();
        if (grabber && !grabber->saved()) return 1;
        if (editorGrabber && editorGrabber->saved() == 0) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorda_host: %s\n", e.what());
        return 1;
    }
    return 0;
}
