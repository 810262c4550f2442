#include "qt_test_env.h"

#include <QCoreApplication>

namespace uitest {

void EnsureQApplication()
{
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    static int argc = 1;
    static char name[] = "vorda_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void UiTest::SetUp()
{
    EnsureQApplication();
    desk = std::make_unique<ui::ScriptedDesktop>();
    ui::App().OnException = [this](ui::Component*, const std::exception& e) { errors.push_back(e.what()); };
}

void UiTest::TearDown()
{
    ui::Application::DestroyInstance();
    QCoreApplication::processEvents();
    desk.reset();
}

void UiTest::Activate(ui::Form* f) { QApplication::setActiveWindow(f); }

void UiTest::ShowActive(ui::Form* f)
{
    f->Show();
    Activate(f);
}

void UiTest::ProcessEvents() { QCoreApplication::processEvents(); }

} // namespace uitest
