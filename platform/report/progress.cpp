/*
 * Tells how far a long task is in a small window, which is created by the first Step that comes
 * after the waiting time. The clock starts with the object, and the window goes with it.
 */
#include "report/progress.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace report {

namespace {
constexpr qint64 kUpdateEveryMs = 100;
} // namespace

ProgressDisplay::ProgressDisplay(const std::string& title, const std::string& text, int showAfterMs)
    : title_(title), text_(text), showAfter_(showAfterMs)
{
    clock_.start();
}

ProgressDisplay::~ProgressDisplay() = default;

void ProgressDisplay::Step(int n)
{
    const qint64 now = clock_.elapsed();
    // Widgets need a QApplication, so a program without one runs the task silently.
    if (now < showAfter_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!window_) {
        window_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        window_->setObjectName("ReportProgress");
        window_->setWindowTitle(QString::fromStdString(title_.empty() ? std::string("Relatório") : title_));
        auto* layout = new QVBoxLayout(window_.get());
        label_ = new QLabel(window_.get());
        label_->setMinimumWidth(260);
        layout->addWidget(label_);
        window_->show();
    } else if (now - lastUpdate_ < kUpdateEveryMs) {
        // Steps that follow too soon are dropped to save time: calls at 510, 560 and 620 ms update
        // the text at 510 and 620.
        return;
    }
    lastUpdate_ = now;
    label_->setText(QString::fromStdString(text_).arg(n));
    // Only paints: the person cannot act on the forms while the pages are being laid out.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace report
