// The stand-in host program run as a newcomer runs it, without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct HostRun {
    int status = -1;
    std::string output;
};

// Runs the host with no display variables and the given arguments, capturing stderr too.
HostRun runHost(const std::string& args)
{
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                            std::string(std::getenv("VORDA_BIN_DIR")) + "/vorda_host " + args + " 2>&1";
    HostRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

TEST(HostProgram, WithoutADisplaySaysSoAndHowToTakeAScreenshot)
{
    const HostRun r = runHost("");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("no display was found"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--screenshot"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("platform plugin"), std::string::npos) << r.output;
}

TEST(HostProgram, AScreenshotNeedsNoDisplay)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vorda_host_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto png = dir / "register.png";
    const HostRun r = runHost("--db " + (dir / "db").string() + " --screenshot " + png.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(png)) << r.output;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::filesystem::remove_all(dir);
}

TEST(HostProgram, TheEditorsPagesAsPictures)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vorda_host_editor_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const auto shots = dir / "shots";
    const HostRun r = runHost("--db " + (dir / "db").string() + " --screenshot-editor " + shots.string());
    EXPECT_EQ(r.status, 0) << r.output;
    // Every page of the editor, the inner pages of the production system, and the document dialog.
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(shots)) {
        EXPECT_EQ(e.path().extension(), ".png");
        EXPECT_GT(std::filesystem::file_size(e.path()), 1000u) << e.path();
        ++n;
    }
    EXPECT_EQ(n, 12) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shots / "editor-01-dados-gerais.png")) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shots / "editor-04-documento.png")) << r.output;
    EXPECT_EQ(r.output.find("message:"), std::string::npos) << r.output; // no message came up
    std::filesystem::remove_all(dir);
}
