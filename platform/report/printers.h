#pragma once
// The installed printers, behind a seam: the system's list (Qt print support) by default, a
// recording list in tests. A print job takes the pages one at a time.
#include "report/page.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace report {

struct PrintJob {
    std::string Printer;
    std::string Title;
    int Copies = 1;
};

class Printers {
public:
    virtual ~Printers() = default;
    // Installed printers in the system's order.
    virtual std::vector<std::string> Names() = 0;
    // The system's default printer; empty when there is none.
    virtual std::string DefaultName() = 0;
    // Starts a job on job.Printer; the pages follow through the sink, Finish ends the job.
    virtual std::unique_ptr<PageSink> Open(const PrintJob& job) = 0;
};

Printers& InstalledPrinters();
// Installs a printer list (not owned); nullptr restores the system's. Returns the previous one.
Printers* SetPrinters(Printers* printers);

// A printer list for tests: the names given, the first one the default; every job is kept
// with its pages. Installs itself while alive.
class RecordingPrinters : public Printers {
public:
    struct Job {
        PrintJob Settings;
        std::vector<Page> Pages;
        bool Finished = false;
    };
    explicit RecordingPrinters(std::vector<std::string> names);
    ~RecordingPrinters() override;

    std::vector<std::string> Names() override { return names_; }
    std::string DefaultName() override { return names_.empty() ? std::string() : names_.front(); }
    std::unique_ptr<PageSink> Open(const PrintJob& job) override;

    const std::deque<Job>& Jobs() const { return jobs_; }

private:
    Printers* previous_;
    std::vector<std::string> names_;
    std::deque<Job> jobs_; // sinks refer to their jobs
};

} // namespace report
