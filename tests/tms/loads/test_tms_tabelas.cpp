// The tables' own checks: soapgen refuses a copy of the transport-management tables broken
// against one of the things they state, and says what is wrong; the tables as they stand pass.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one soapgen run left behind. Generate fills it, and both tests check the status first and
// print the output when a check fails.
struct Outcome {
    // The exit code, or -1 when the command did not end by exiting, so such an end matches neither
    // the 0 nor the 1 that the tests expect.
    int status;
    // Standard output and standard error together, in the order they reached the pipe.
    std::string output;
};

// A private copy of the tables (tms/loads and tms/documents), edited by each case.
class TableCopy {
public:
    // The process id keeps test programs running at the same time apart: process 4242 with the
    // name "quebradas" works in tms_tabelas_4242_quebradas under the temporary directory. Within
    // one process, two live copies must not share a name, since the second would delete the first
    // one's files.
    explicit TableCopy(const std::string& name)
        : dir_(fs::temp_directory_path() / ("tms_tabelas_" + std::to_string(::getpid()) + "_" + name))
    {
        // Process ids come round again, so a run that was killed may have left this directory
        // behind. copy_file refuses to overwrite, and an old file would make it throw.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tms");
        // The folder names are kept, so a path such as loads/Partes.soapinc means the same in the
        // copy as in the source tables. Only files directly inside the two folders are taken, not
        // those in subfolders.
        for (const char* folder : {"loads", "documents"}) {
            fs::create_directories(dir_ / "tms" / folder);
            for (const auto& f : fs::directory_iterator(fs::path(TMS_TABLES_DIR) / folder))
                if (f.path().extension() == ".soap" || f.path().extension() == ".soapinc")
                    fs::copy_file(f.path(), dir_ / "tms" / folder / f.path().filename());
        }
    }
    // Whatever soapgen wrote goes too, because its output directory "out" lies under the same
    // root.
    ~TableCopy() { fs::remove_all(dir_); }

    // Replaces the one place where a text stands in a table of the copy.
    void Edit(const std::string& file, const std::string& from, const std::string& to)
    {
        // The file is named relative to the tms folder, as in "loads/Partes.soapinc".
        const fs::path p = dir_ / "tms" / file;
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const size_t at = s.find(from);
        // A failed ASSERT returns from Edit alone, which is why Edit must return void. The calling
        // case still goes on to run soapgen, on a copy that was not edited.
        ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
        // The search starts again one character after the first match, so even an overlapping
        // second one is found. A text standing twice would leave it open which statement the case
        // breaks; a longer text makes it unique.
        ASSERT_EQ(s.find(from, at + 1), std::string::npos) << from << " stands more than once in " << file;
        s.replace(at, from.size(), to);
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before soapgen reads it.
        std::ofstream(p) << s;
    }

    // soapgen on one unit of the copy, with the build's defines.
    Outcome Generate(const std::string& table) const
    {
        // TMS_SOAP_DEFINES holds the defines separated by '|', and each becomes one quoted
        // argument: "A=1|B=2" adds '-DA=1' '-DB=2'. The single quotes keep the shell from
        // splitting or expanding a value, so a define must not contain one itself.
        std::string command = SOAPGEN_PATH;
        std::stringstream defines{std::string(TMS_SOAP_DEFINES)};
        for (std::string d; std::getline(defines, d, '|');) command += " '-D" + d + "'";
        // popen in read mode delivers only standard output, so standard error is redirected into
        // it; otherwise messages written there would be missing from the output.
        command += " '" + (dir_ / "tms" / table).string() + "' '" + (dir_ / "out").string() + "' 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        std::string output;
        std::array<char, 4096> buffer;
        // The pipe is drained to its end before pclose waits for the command. Waiting first could
        // hang, with the child blocked on a full pipe.
        for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;) output.append(buffer.data(), n);
        const int status = ::pclose(p);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

private:
    fs::path dir_;
};

// Only .soap units are listed. A .soapinc is not generated by itself, so the cases that break one
// name a unit to generate as well.
const char* const kUnits[] = {"loads/TMSCargas.soap", "documents/TMSDocumentos.soap", "documents/TMSNFe.soap",
                              "documents/TMSCTe.soap", "documents/TMSMDFe.soap"};

TEST(TmsTables, TheTablesAsTheyStandPassEveryCheck)
{
    // One copy serves all the units because nothing edits it. This is the control for the broken
    // cases: with the untouched tables passing, a refusal there comes from the edit.
    TableCopy copy("intactas");
    for (const char* unit : kUnits) {
        const Outcome o = copy.Generate(unit);
        EXPECT_EQ(o.status, 0) << unit << "\n" << o.output;
    }
}

// One edit and the complaint it must cause. The edited file and the generated unit may differ: a
// change in loads/Partes.soapinc shows when loads/TMSCargas.soap is generated.
struct BrokenCase {
    const char* check;
    const char* file;
    // Must stand exactly once in the file, or Edit fails the case.
    const char* from;
    const char* to;
    const char* unit; // the unit soapgen generates
    // A part of the output, not all of it.
    const char* message;
};

TEST(TmsTables, EachCheckFailsTheBuildOnATableBrokenAgainstIt)
{
    // A count is broken from either side: "contracts 234" becomes 233 while the contracts stay, or
    // a "nillable" is dropped so that 187 stated descriptions become 186. The figures are those of
    // the real tables, so a change to the tables that moves a count needs the texts here changed
    // with it.
    const BrokenCase cases[] = {
        {"types per endpoint", "loads/TMSCargas.soap", "contracts 234", "contracts 233", "loads/TMSCargas.soap",
         "TMSCargas.soap:150: the endpoint L has 234 contracts, where the table states 233"},
        {"a parameter that may be nil", "loads/TMSCargas.soap", "faixaInicial decimal nillable", "faixaInicial decimal",
         "loads/TMSCargas.soap", "the interface ICargas has 186 descriptions, where the table states 187"},
        {"types no operation reaches", "loads/TMSCargas.soap",
         "  BuscarPreCarga(protocoloPreCarga int): RetornoOfCarregamentoPreCargaYCIsJlsP\n", "", "loads/TMSCargas.soap",
         "types that no operation of ICargas reaches: CarregamentoPreCarga (Embarcador.Carga);"},
        {"arrays per endpoint", "documents/TMSNFe.soap", "arrays 30", "arrays 31", "documents/TMSNFe.soap",
         "the endpoint N has 30 arrays, where the table states 31"},
        {"enumerations per endpoint", "documents/TMSMDFe.soap", "enums 32", "enums 33", "documents/TMSMDFe.soap",
         "the endpoint M has 32 enums, where the table states 33"},
        {"values of all enumerations", "documents/TMSDocumentos.soap", "values 739", "values 738",
         "documents/TMSDocumentos.soap", "the catalogue has 739 values, where the table states 738"},
        {"members a contract states", "loads/Partes.soapinc", "Empresa in Embarcador.Pessoas count=19",
         "Empresa in Embarcador.Pessoas count=20", "loads/TMSCargas.soap",
         "Empresa (Embarcador.Pessoas) has 19 members, where the table states 20"},
        {"closure: a member of a type fewer endpoints register", "loads/Partes.soapinc",
         "contract Banco: CodigoBanco string", "contract Banco: CodigoBanco Cliente", "loads/TMSCargas.soap",
         "Banco (Embarcador.Pessoas) is registered by LNCM, but its member CodigoBanco is of type Cliente "
         "(Dominio.ObjetosDeValor) only by L"},
        {"closure: a member of a type the loads endpoint does not register", "loads/Partes.soapinc",
         "contract Banco: CodigoBanco string", "contract Banco: CodigoBanco CCe", "loads/TMSCargas.soap",
         "CCe (WebService.CTe) is registered only by C, so no type of this unit's endpoints may hold it"},
        {"closure: the catalogue's letters", "loads/Catalogo.soapinc", "types Embarcador.Localidade contract LNCM",
         "types Embarcador.Localidade contract LNC", "loads/TMSCargas.soap",
         "Pessoa (Embarcador.Pessoas) is registered by LNCM, but its member Endereco is of type Endereco "
         "(Embarcador.Localidade) only by LNC"},
        {"member order", "loads/Partes.soapinc", "  CPFCNPJ string\n  Cliente boolean\n",
         "  Cliente boolean\n  CPFCNPJ string\n", "loads/TMSCargas.soap",
         "Pessoa (Embarcador.Pessoas): the member CPFCNPJ must come before Cliente"},
        {"item name", "loads/Partes.soapinc", "Reboques ArrayOfVeiculo (Embarcador.Frota)",
         "Reboques ArrayOfVeiculo (Embarcador.Frota) item=Reboque", "loads/TMSCargas.soap",
         "Veiculo (Embarcador.Frota): the items of Reboques must be named Veiculo, not Reboque"},
        {"parameter descriptions", "documents/TMSMDFe.soap", "dataEvento dateTime,", "dataEvento dateTime nillable,",
         "documents/TMSMDFe.soap", "the interface IMDFe has 29 descriptions, where the table states 28"},
        {"operations", "documents/TMSMDFe.soap",
         "  SolicitarEncerramentoMDFePorChaveCTe(chaveCTe string): RetornoOfboolean\n", "", "documents/TMSMDFe.soap",
         "the interface IMDFe has 10 operations, where the table states 11"},
        {"types no manifest operation reaches", "documents/TMSMDFe.soap",
         "EnviarMDFeAquaviario(mdfeAquaviario MDFeAquaviario)", "EnviarMDFeAquaviario(mdfeAquaviario string)",
         "documents/TMSMDFe.soap",
         "the endpoint M registers 13 types that no operation of IMDFe reaches: Empresa (Dominio.ObjetosDeValor);"},
        {"types operations reach that the endpoint does not register", "documents/TMSMDFe.soap",
         "EnviarMDFeAquaviario(mdfeAquaviario MDFeAquaviario)", "EnviarMDFeAquaviario(mdfeAquaviario CCe)",
         "documents/TMSMDFe.soap",
         "operations of IMDFe reach 5 types that the endpoint M does not register: StatusCCe "
         "(Dominio.Enumeradores);"},
        {"ambiguous type reference", "loads/Partes.soapinc", "Transportador Empresa (Embarcador.Pessoas)",
         "Transportador Empresa", "loads/TMSCargas.soap",
         "the type Empresa is ambiguous: write one of Empresa (Dominio.ObjetosDeValor), Empresa "
         "(Embarcador.Pessoas)"},
        {"a type the catalogue does not list", "loads/Fretes.soapinc", "contract Componente:", "contract Componentes:",
         "loads/TMSCargas.soap", "Componentes is not in the catalogue"},
        {"an array's item against its name", "loads/Partes.soapinc", "array ArrayOfEquipamento of Equipamento",
         "array ArrayOfEquipamento of Veiculo (Embarcador.Frota)", "loads/TMSCargas.soap",
         "ArrayOfEquipamento (Embarcador.Frota) holds Equipamento (Embarcador.Frota), not Veiculo"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.check);
        // Each case starts from unedited tables, so edits never add up. The name can be reused
        // because the previous copy is destroyed at the end of its turn of the loop.
        TableCopy copy("quebradas");
        copy.Edit(c.file, c.from, c.to);
        const Outcome o = copy.Generate(c.unit);
        // Exactly 1, not merely non-zero: a shell that cannot find the program returns 127, which
        // must not pass for a refusal.
        EXPECT_EQ(o.status, 1) << o.output;
        EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
    }
}

} // namespace
