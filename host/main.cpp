// Stand-in host: opens the host database, hands its connection and session parameters to the
// module, and opens the rural-property register the way the enterprise system does.
#include "db/connection.h"
#include "host/db/hostdb.h"
#include "host/moduleloader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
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
    QCommandLineOption dbOpt("db", "Folder of the host database (default: the demo database).", "folder");
    QCommandLineOption langOpt("language", "Language: 1 Portuguese, 2 Spanish, 3 English.", "n", "1");
    QCommandLineOption companyOpt("company", "Default company code.", "code", "1");
    QCommandLineOption nonModalOpt("non-modal", "Open the register non-modally and run the host's own event loop.");
    QCommandLineOption shotOpt("screenshot", "Save the first window shown as a PNG file and exit.", "file");
    QCommandLineOption moduleOpt("module", "Path of the module library.", "file");
    cli.addOptions({dbOpt, langOpt, companyOpt, nonModalOpt, shotOpt, moduleOpt});
    cli.process(app);

    const QString binDir = QCoreApplication::applicationDirPath();
    const QString dbFolder = cli.isSet(dbOpt) ? cli.value(dbOpt) : binDir + "/demo-db";
    const QString modulePath = cli.isSet(moduleOpt) ? cli.value(moduleOpt) : binDir + "/libPropriedadeRural.so";

    std::unique_ptr<FirstWindowGrabber> grabber;
    if (cli.isSet(shotOpt)) {
        grabber = std::make_unique<FirstWindowGrabber>(cli.value(shotOpt));
        app.installEventFilter(grabber.get());
    }

    try {
        auto conn = hostdb::openDemo(QDir(dbFolder).absolutePath().toStdString());
        hostdb::openHostSession(*conn, cli.value(langOpt).toStdString(), cli.value(companyOpt).toStdString());

        host::Module module(modulePath.toStdString());
        module.DBSync(conn.get());
        const bool modal = !cli.isSet(nonModalOpt);
        module.ExFPropriedadeRural(modal);
        if (!modal) app.exec();
        module.LibExit();
        module.unload();
        if (grabber && !grabber->saved()) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorda_host: %s\n", e.what());
        return 1;
    }
    return 0;
}
