// The spreadsheet file's side file: made beside the target exclusively, never through a link or
// over a file already there, and gone once the export ends either way.
#include "framework/Planilha.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Ler(const fs::path& p)
{
    // Bytes are read raw. A file that cannot be opened reads as an empty string, so a missing
    // target fails the "PK" comparison instead of throwing.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Escrever(const fs::path& p, const std::string& texto) { std::ofstream(p, std::ios::binary) << texto; }

class PlanilhaLateral : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two test processes running at once out of each other's folder.
        // Whatever an earlier process with the same id left there is removed first.
        pasta = fs::temp_directory_path() / ("planilha_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        // Lies outside the folder, so Sobras does not count it and TearDown has to remove it
        // separately.
        vitima = fs::temp_directory_path() / ("planilha_vitima_" + std::to_string(::getpid()));
        Escrever(vitima, "não me sobrescreva");
    }
    void TearDown() override
    {
        fs::remove_all(pasta);
        fs::remove(vitima);
    }

    // Where the side file of the target would first go.
    fs::path Lateral() const { return pasta / (".dados.xlsx." + std::to_string(::getpid()) + ".tmp"); }
    fs::path Alvo() const { return pasta / "dados.xlsx"; }

    void Exporta()
    {
        framework::Planilha p(Alvo().string());
        const int aba = p.NovaAba("Relatório");
        p.Texto(aba, 0, 0, "Fazenda");
        p.Numero(aba, 1, 0, 12.5);
        p.Conclui();
    }

    // What the folder holds besides the target.
    std::vector<std::string> Sobras() const
    {
        std::vector<std::string> r;
        // Entries are listed without following links, so a planted link shows under its own name.
        for (const auto& e : fs::directory_iterator(pasta))
            if (e.path() != Alvo()) r.push_back(e.path().filename().string());
        return r;
    }

    fs::path pasta, vitima;
};

} // namespace

TEST_F(PlanilhaLateral, ALinkPlantedAtTheSideFileIsNeverFollowed)
{
    // The link points at an existing file, so writing through it would replace the text checked
    // below.
    fs::create_symlink(vitima, Lateral());
    ASSERT_NO_THROW(Exporta());
    EXPECT_EQ(Ler(vitima), "não me sobrescreva");
    EXPECT_TRUE(fs::is_symlink(Lateral()));
    // An xlsx file is a zip archive, which starts with the bytes "PK".
    EXPECT_EQ(Ler(Alvo()).substr(0, 2), "PK");
    // The planted link is the one thing left over, so the export's own temporary file is gone.
    EXPECT_EQ(Sobras(), std::vector<std::string>{Lateral().filename().string()});
}

TEST_F(PlanilhaLateral, AFileAlreadyAtTheSideFileIsLeftAlone)
{
    Escrever(Lateral(), "de outro processo");
    ASSERT_NO_THROW(Exporta());
    EXPECT_EQ(Ler(Lateral()), "de outro processo");
    EXPECT_EQ(Ler(Alvo()).substr(0, 2), "PK");
    EXPECT_EQ(Sobras(), std::vector<std::string>{Lateral().filename().string()});
}

TEST_F(PlanilhaLateral, TheFileHasTheModeOfANewFileAndNoSideFileStays)
{
    // New files normally ask for 0666, and 0666 without the bits of 022 is 0644. The mask belongs
    // to the whole process, so the old one is put back further down.
    const mode_t antes = ::umask(022);
    ASSERT_NO_THROW(Exporta());
    struct stat st {};
    // lstat does not follow links, so a link left at the target would fail the regular file check.
    ASSERT_EQ(::lstat(Alvo().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(Sobras().empty());
    {
        // An export that never ends leaves nothing either.
        framework::Planilha p((pasta / "outra.xlsx").string());
        // Conclui is not called: the destructor at the end of the block does the cleaning up.
        // Sobras would also list "outra.xlsx" itself.
        p.NovaAba();
    }
    ::umask(antes);
    EXPECT_TRUE(Sobras().empty());
}
