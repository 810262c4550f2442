#pragma once
// The progress of a long preparation: a small window that appears once laying out has taken
// half a second, tells the page being laid out, and goes away with the preparation.
#include <QElapsedTimer>

#include <memory>
#include <string>

class QWidget;
class QLabel;

namespace report {

class ProgressDisplay {
public:
    explicit ProgressDisplay(const std::string& title);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
    void PageDone(int page);
    // Whether the window has been shown (for tests).
    bool Shown() const { return window_ != nullptr; }

private:
    std::string title_;
    QElapsedTimer clock_;
    qint64 lastUpdate_ = 0;
    std::unique_ptr<QWidget> window_;
    QLabel* label_ = nullptr;
};

} // namespace report
