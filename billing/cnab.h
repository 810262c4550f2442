#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/currency.h"
#include "rtl/datetime.h"

// Fixed-width records of the remittance and return files, by 1-based character positions.
namespace billing::cnab {

// A record of a fixed number of characters, blank at first and filled by position. A field
// never writes outside its own positions, so every record keeps its length; a number that
// does not fit its field is refused instead of being cut.
class Registro {
public:
    explicit Registro(int tamanho) : linha_(static_cast<size_t>(tamanho), ' ') {}

    // AjustarCampo(texto, largura, esquerda, preenchimento) at pos..pos+largura-1.
    Registro& Campo(int pos, int largura, std::string_view texto, bool esquerda, char preenchimento);
    // Right-aligned, zero-filled.
    Registro& Direita(int pos, int largura, std::string_view texto) { return Campo(pos, largura, texto, false, '0'); }
    // Left-aligned, blank-filled.
    Registro& Esquerda(int pos, int largura, std::string_view texto) { return Campo(pos, largura, texto, true, ' '); }
    // A constant of the layout, written as it stands.
    Registro& Literal(int pos, std::string_view texto);
    Registro& Zeros(int pos, int largura);
    // A non-negative count written with leading zeros; `oque` names it in the refusal.
    Registro& Numero(int pos, int largura, int64_t valor, std::string_view oque);
    // The amount in cents with leading zeros; a negative amount or one with more digits than
    // the field is refused, naming `oque` and the record's context.
    Registro& Valor(int pos, int largura, rtl::Currency valor, std::string_view oque);
    // "ddmmyy" (largura 6) or "ddmmyyyy" (largura 8).
    Registro& Data(int pos, int largura, rtl::TDateTime data);
    // "hhmmss".
    Registro& Hora(int pos, rtl::TDateTime data);

    // Appended to the messages of refused fields (which title the record belongs to); asked
    // only when a field is refused.
    void SetContexto(std::function<std::string()> contexto) { contexto_ = std::move(contexto); }

    const std::string& str() const { return linha_; }
    std::string Take() { return std::move(linha_); }

private:
    char* Posicao(int pos, int largura)
    {
        if (pos < 1 || largura < 0 || static_cast<size_t>(pos - 1 + largura) > linha_.size()) [[unlikely]]
            ForaDoRegistro(pos, largura);
        return linha_.data() + (pos - 1);
    }
    [[noreturn]] void ForaDoRegistro(int pos, int largura) const;
    std::string Contexto() const { return contexto_ ? contexto_() : std::string(); }
    std::string linha_;
    std::function<std::string()> contexto_;
};

// One line of a return file, read by 1-based character positions. A field that should hold a
// number or a date and does not is an error naming the line and the positions.
class LinhaRetorno {
public:
    // `numero`: the line's 1-based number in the file, for the messages.
    LinhaRetorno(std::string_view linha, int numero);

    int Numero() const { return numero_; }
    // Length in characters.
    int Tamanho() const { return static_cast<int>(inicio_.empty() ? linha_.size() : inicio_.size() - 1); }
    // The characters as they stand; positions past the end are left out.
    std::string_view Campo(int pos, int largura) const;
    std::string Texto(int pos, int largura) const { return std::string(Campo(pos, largura)); }
    // As Campo, without leading and trailing blanks and control characters.
    std::string_view Aparado(int pos, int largura) const;
    bool Igual(int pos, std::string_view esperado) const
    {
        return Campo(pos, static_cast<int>(esperado.size())) == esperado;
    }
    // The field as a whole number; blanks around it are allowed, nothing else.
    int64_t Inteiro(int pos, int largura) const;
    // The field's digits as cents.
    rtl::Currency Centavos(int pos, int largura) const;
    // "ddmmyy" (largura 6, years 70-99 in the 1900s, 00-69 in the 2000s) or "ddmmyyyy". A
    // blank or all-zero field is no date (0).
    rtl::TDateTime Data(int pos, int largura) const;

    // Raises the error of a malformed field at pos..pos+largura-1.
    [[noreturn]] void Invalido(int pos, int largura) const;

private:
    std::string_view linha_;
    int numero_;
    std::vector<uint32_t> inicio_; // byte offset of each character, when the line is not ASCII
};

bool Ascii(std::string_view texto);

} // namespace billing::cnab
