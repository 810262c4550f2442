// The stand-in host program run as a newcomer runs it, without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The status stays -1 when the command could not be started or did not exit normally, so it cannot
// be taken for one of the exit codes the tests expect.
struct HostRun {
    int status = -1;
    std::string output;
};

// Runs the host with no display variables and the given arguments, capturing stderr too; a host
// that has not ended after two minutes is stopped (status 124).
HostRun runHost(const std::string& args)
{
    // The text goes through a shell, so args must arrive ready for it: paths with spaces would be
    // split. VORDA_BIN_DIR has to be set in the environment, because a std::string cannot be built
    // from a null pointer.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 " +
                            std::string(std::getenv("VORDA_BIN_DIR")) + "/vorda_host " + args + " 2>&1";
    HostRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // The pipe is read to its end before this call, so a host with much to say does not block on a
    // full pipe. pclose then waits for the command and returns its wait status, which still has to
    // be decoded.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

TEST(HostProgram, WithoutADisplaySaysSoAndHowToTakeAScreenshot)
{
    const HostRun r = runHost("");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("nenhuma tela encontrada"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--screenshot"), std::string::npos) << r.output;
    // Qt's own complaint about a platform plugin must be absent: the host has to notice the
    // missing display before Qt does.
    EXPECT_EQ(r.output.find("platform plugin"), std::string::npos) << r.output;
}

TEST(HostProgram, AScreenshotNeedsNoDisplay)
{
    // The process id keeps test processes that run at the same time apart. Ids come round again,
    // so a folder left by an earlier run is removed first.
    const auto dir = std::filesystem::temp_directory_path() / ("vorda_host_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto png = dir / "register.png";
    const HostRun r = runHost("--db " + (dir / "db").string() + " --screenshot " + png.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(png)) << r.output;
    // A failed EXPECT above does not stop the test, and file_size throws when the file is missing.
    // The lower bound rules out an empty or barely begun picture.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::filesystem::remove_all(dir);
}

TEST(HostProgram, NonModallyTheHostEndsWhenTheRegisterIsClosed)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vorda_host_nonmodal_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto png = dir / "register.png";
    // The screenshot closes the register through its Sair button, as a person would.
    const HostRun r = runHost("--non-modal --db " + (dir / "db").string() + " --screenshot " + png.string());
    // A host that stayed open would be stopped by the timeout and give 124, so status 0 also shows
    // that it ended by itself.
    EXPECT_EQ(r.status, 0) << "the host did not end: " << r.output;
    EXPECT_TRUE(std::filesystem::exists(png)) << r.output;
    std::filesystem::remove_all(dir);
}

// What the host itself tells a person is Portuguese; the address of a server has its own label.
TEST(HostProgram, ItsOwnMessagesArePortuguese)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vorda_host_textos_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // Each case asks for a screenshot, because without one the missing display alone already ends
    // the host with status 2 and would hide the message wanted here.
    const std::string shot = " --screenshot " + (dir / "x.png").string();
    // The cases expect 2 for an argument that cannot be read, 1 for a server or module that cannot
    // be reached or loaded, and 0 for the help. In the server case the address is shown without
    // its user name and on a line of its own.
    struct Caso {
        std::string args;
        int status;
        std::vector<std::string> shown;
    } casos[] = {
        {"--company abc --db " + (dir / "db").string() + shot,
         2,
         {"código de empresa inválido: \"abc\"", "Informe o código numérico da empresa."}},
        {"--db postgresql://vorda@127.0.0.1:1/demo" + shot,
         1,
         {"não foi possível conectar ao servidor de banco de dados.", "\nServidor: postgresql://127.0.0.1:1/demo\n",
          "Motivo: nenhum servidor aceita conexões nesse endereço e porta.", "Verifique se o servidor está no ar"}},
        {"--module " + (dir / "nenhum.so").string() + " --db " + (dir / "db").string() + shot,
         1,
         {"não foi possível carregar o módulo"}},
        {"--help" + shot, 0, {"Host substituto do módulo", "Código da empresa padrão.", "Idioma: 1 português"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args);
        const HostRun r = runHost(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        for (const std::string& t : c.shown) EXPECT_NE(r.output.find(t), std::string::npos) << t << "\n" << r.output;
        // These are pieces of English text that libraries or the system may supply. They are
        // looked for in the output of each case, so a message passed on untranslated fails even
        // when the Portuguese text is there too.
        for (const char* english : {"Could not convert", "Cannot connect", "Connection refused", "connection to server",
                                    "SQL:", "cannot load", "Default company",
                                    "Displays help", "Usage:", "Options:"})
            EXPECT_EQ(r.output.find(english), std::string::npos) << english << "\n" << r.output;
    }
    std::filesystem::remove_all(dir);
}

TEST(HostProgram, TheEditorsPagesAsPictures)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vorda_host_editor_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const auto shots = dir / "shots";
    // The shots folder is not made here, so the host has to create it; directory_iterator below
    // throws when it does not exist.
    const HostRun r = runHost("--db " + (dir / "db").string() + " --screenshot-editor " + shots.string());
    EXPECT_EQ(r.status, 0) << r.output;
    // Every page of the editor, the inner pages of the production system, and the document dialog.
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(shots)) {
        EXPECT_EQ(e.path().extension(), ".png");
        EXPECT_GT(std::filesystem::file_size(e.path()), 1000u) << e.path();
        ++n;
    }
    // The count is exact: a page added to the editor or taken from it changes this number.
    EXPECT_EQ(n, 12) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shots / "editor-01-dados-gerais.png")) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shots / "editor-04-documento.png")) << r.output;
    EXPECT_EQ(r.output.find("mensagem:"), std::string::npos) << r.output; // no message came up
    std::filesystem::remove_all(dir);
}
