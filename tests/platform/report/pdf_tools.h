#pragma once
// Reading written PDF files back in tests, with poppler's command-line tools.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace pdftest {

// Output of a command (stdout), empty when it could not run.
inline std::string Run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string Quote(const std::string& path)
{
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The text of the document; with layout, lines keep their columns.
inline std::string Text(const std::string& path, bool layout = true)
{
    return Run("pdftotext -enc UTF-8 " + std::string(layout ? "-layout " : "") + Quote(path) + " - 2>/dev/null");
}

// The text of one page (1-based).
inline std::string PageText(const std::string& path, int page)
{
    const std::string n = std::to_string(page);
    return Run("pdftotext -enc UTF-8 -layout -f " + n + " -l " + n + " " + Quote(path) + " - 2>/dev/null");
}

// pdfinfo's "Key: value" lines.
inline std::map<std::string, std::string> Info(const std::string& path)
{
    std::map<std::string, std::string> r;
    std::istringstream in(Run("pdfinfo " + Quote(path) + " 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t c = line.find(':');
        if (c == std::string::npos) continue;
        size_t v = c + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        r[line.substr(0, c)] = line.substr(v);
    }
    return r;
}

inline int Pages(const std::string& path)
{
    const auto info = Info(path);
    const auto it = info.find("Pages");
    return it == info.end() ? -1 : std::stoi(it->second);
}

// "Page size" of pdfinfo, e.g. "595.276 x 841.89 pts (A4)".
inline std::string PageSize(const std::string& path) { return Info(path)["Page size"]; }

// Fonts listed by pdffonts, one line each.
inline std::string Fonts(const std::string& path) { return Run("pdffonts " + Quote(path) + " 2>/dev/null"); }

// Renders a page to a PNG next to the PDF (for looking at it); returns the PNG's path.
inline std::string Png(const std::string& path, int page, int dpi = 80)
{
    const std::string base = path + "-p" + std::to_string(page);
    Run("pdftoppm -png -r " + std::to_string(dpi) + " -singlefile -f " + std::to_string(page) + " -l " +
        std::to_string(page) + " " + Quote(path) + " " + Quote(base));
    return base + ".png";
}

// A fresh directory for a test's files, removed with the object unless VORDA_KEEP_TEST_FILES
// is set (to look at what a test wrote). Each test has its own, named after it, so that a kept
// test's files stay when the next test of its fixture makes a directory of the same name.
class TempDir {
public:
    explicit TempDir(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("vorda-" + name + testName() + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!std::getenv("VORDA_KEEP_TEST_FILES")) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    // "-Suite.Test" of the running test, with what a file name should not hold as "_".
    static std::string testName()
    {
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!t) return {};
        std::string n = std::string("-") + t->test_suite_name() + "." + t->name();
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
        return n;
    }
    std::filesystem::path path_;
};

} // namespace pdftest

namespace ziptest {

// One member of a zip file (an .xlsx part), empty when missing.
inline std::string Member(const std::string& zip, const std::string& member)
{
    return pdftest::Run("unzip -p " + pdftest::Quote(zip) + " " + pdftest::Quote(member) + " 2>/dev/null");
}

} // namespace ziptest
