/*
 * Gives widget tests a Qt application, a scripted desktop for each test and ways to measure what
 * was drawn. SetUp makes sure the application exists before it creates the desktop, and collects
 * reported exceptions in errors; TearDown takes things apart in the opposite order. InkBox and
 * InkRows treat the most frequent colour of an area as background and sufficiently different
 * pixels as ink.
 */
#include "qt_test_env.h"

#include <QCoreApplication>

#include <cstdlib>
#include <map>

namespace uitest {

void EnsureQApplication()
{
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // QApplication keeps references to argc and argv, so they must live as long as it does.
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
    // The desktop goes last, so it still exists while the application is destroyed and pending
    // events run.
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

QRect AreaOf(const QWidget* w, const QWidget* form) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); }

namespace {

bool Near(QRgb a, QRgb b, int tol)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// On a tie the lowest colour value wins, because the map is ordered and only a larger count
// replaces the best.
QRgb Background(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) best = rgb, most = n;
    return best;
}

constexpr int kInk = 60; // how far from the background a pixel must be to count as ink

} // namespace

QRect InkBox(const QImage& image, const QRect& area)
{
    const QRect a = area.intersected(image.rect());
    const QRgb bg = Background(image, a);
    // Starts as a null rectangle, which is also the result when there is no ink.
    QRect box;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (!Near(image.pixel(x, y), bg, kInk)) box |= QRect(x, y, 1, 1);
    return box;
}

std::vector<std::pair<int, int>> InkRows(const QImage& image, const QRect& area)
{
    const QRect a = area.intersected(image.rect());
    const QRgb bg = Background(image, a);
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        bool ink = false;
        for (int x = a.left(); x <= a.right() && !ink; ++x) ink = !Near(image.pixel(x, y), bg, kInk);
        // Ink in rows 3, 4 and 7 gives the runs (3, 4) and (7, 7).
        if (ink && !inRun) runs.push_back({y, y});
        if (ink) runs.back().second = y;
        inRun = ink;
    }
    return runs;
}

int CountNear(const QImage& image, const QRect& area, const QColor& c, int tol)
{
    const QRect a = area.intersected(image.rect());
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) n += Near(image.pixel(x, y), c.rgb(), tol);
    return n;
}

} // namespace uitest
