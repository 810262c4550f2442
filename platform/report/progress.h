#pragma once
// The progress of a long task (laying a report out, writing an export): a small window that
// appears once the task has taken half a second, tells how far it is, and goes away with it.
#include <QElapsedTimer>

#include <memory>
#include <string>

class QWidget;
class QLabel;

namespace report {

class ProgressDisplay {
public:
    // text: what the window says, "%1" standing for the step (a page, a row); the window
    // appears once the task has taken showAfterMs.
    explicit ProgressDisplay(const std::string& title, const std::string& text = "Preparando o relatório: página %1",
                             int showAfterMs = 500);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
    void Step(int n);
    // Whether the window has been shown (for tests).
    bool Shown() const { return window_ != nullptr; }

private:
    std::string title_;
    std::string text_;
    QElapsedTimer clock_;
    qint64 lastUpdate_ = 0;
    qint64 showAfter_;
    std::unique_ptr<QWidget> window_;
    QLabel* label_ = nullptr;
};

} // namespace report
