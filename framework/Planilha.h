#pragma once
// A spreadsheet file (Excel 2007 format) written row by row with little memory: rows go to
// disk as they are written. The file appears, replacing one of the same name, only once it is
// complete; a failed export leaves what was there before.
#include "rtl/datetime.h"

#include <filesystem>
#include <string>

namespace framework {

class Planilha {
public:
    explicit Planilha(const std::string& caminho);
    ~Planilha();
    Planilha(const Planilha&) = delete;
    Planilha& operator=(const Planilha&) = delete;

    // Adds a worksheet; an empty name takes the default one ("Sheet2" for the second).
    // Returns its index.
    int NovaAba(const std::string& nome = {});

    // Cells, row by row (rows and columns from 0). An empty text leaves the cell empty.
    void Texto(int aba, int linha, int coluna, const std::string& valor);
    void Numero(int aba, int linha, int coluna, double valor);
    // A date ("dd/mm/yyyy"), or a date and time when the value has one.
    void Data(int aba, int linha, int coluna, rtl::TDateTime valor);
    // Column width in characters.
    void Largura(int aba, int coluna, double largura);
    // Sizes each column of the worksheet, when the file is written, to its widest cell as that
    // cell shows in its format (a date and time takes "dd/mm/yyyy hh:mm:ss"), so that no value
    // shows as "####".
    void AjustaLarguras(int aba);

    // Writes the file; raises rtl::Exception when that fails.
    void Conclui();

private:
    bool CriaArquivoLateral(const std::filesystem::path& alvo);
    void DescartaArquivoLateral();
    struct Impl;
    Impl* d_;
};

} // namespace framework
