#include "cnab.h"

#include <cstring>
#include <stdexcept>

#include "routines.h"
#include "rtl/convert.h"
#include "rtl/errors.h"

namespace billing::cnab {

namespace {

constexpr int64_t kPotencia10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000};

bool Cabe(int64_t valor, int largura)
{
    return valor >= 0 && (largura >= static_cast<int>(std::size(kPotencia10)) || valor < kPotencia10[largura]);
}

void Digitos(char* destino, int64_t valor, int largura)
{
    for (int i = largura - 1; i >= 0; --i) {
        destino[i] = static_cast<char>('0' + valor % 10);
        valor /= 10;
    }
}

// What AjustarCampo makes of one ASCII character of the text.
char Dobra(char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (c < 32 || c > 126 || c == '?') return ' ';
    return c;
}

bool Espaco(char c) { return static_cast<unsigned char>(c) <= 32; }

bool Continuacao(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

bool Ascii(std::string_view texto)
{
    for (char c : texto) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

char* Registro::Posicao(int pos, int largura)
{
    if (pos < 1 || largura < 0 || static_cast<size_t>(pos - 1 + largura) > linha_.size())
        throw std::logic_error("field " + std::to_string(pos) + "+" + std::to_string(largura) +
                               " outside a record of " + std::to_string(linha_.size()));
    return linha_.data() + (pos - 1);
}

Registro& Registro::Campo(int pos, int largura, std::string_view texto, bool esquerda, char preenchimento)
{
    char* destino = Posicao(pos, largura);
    if (!Ascii(texto)) {
        const std::string campo = AjustarCampo(texto, largura, esquerda, preenchimento);
        std::memcpy(destino, campo.data(), static_cast<size_t>(largura));
        return *this;
    }
    // The same rules as AjustarCampo, written in place for the common plain-ASCII text.
    const bool letraOuDigito = (preenchimento >= '0' && preenchimento <= '9') ||
                               (preenchimento >= 'A' && preenchimento <= 'Z') ||
                               (preenchimento >= 'a' && preenchimento <= 'z');
    const char fill = letraOuDigito ? Dobra(preenchimento) : ' ';
    size_t a = 0, b = texto.size();
    while (a < b && Espaco(texto[a])) ++a;
    while (b > a && Espaco(texto[b - 1])) --b;
    const size_t n = b - a;
    const size_t w = static_cast<size_t>(largura);
    if (esquerda) {
        const size_t k = n < w ? n : w;
        for (size_t i = 0; i < k; ++i) destino[i] = Dobra(texto[a + i]);
        std::memset(destino + k, fill, w - k);
    } else {
        const size_t k = n < w ? n : w;
        std::memset(destino, fill, w - k);
        for (size_t i = 0; i < k; ++i) destino[w - k + i] = Dobra(texto[b - k + i]);
    }
    return *this;
}

Registro& Registro::Literal(int pos, std::string_view texto)
{
    std::memcpy(Posicao(pos, static_cast<int>(texto.size())), texto.data(), texto.size());
    return *this;
}

Registro& Registro::Zeros(int pos, int largura)
{
    std::memset(Posicao(pos, largura), '0', static_cast<size_t>(largura));
    return *this;
}

Registro& Registro::Numero(int pos, int largura, int64_t valor, std::string_view oque)
{
    char* destino = Posicao(pos, largura);
    if (!Cabe(valor, largura))
        throw rtl::Exception(std::string(oque) + " não cabe no arquivo: " + std::to_string(valor) + " (" +
                             std::to_string(largura) + " dígitos)" + contexto_);
    Digitos(destino, valor, largura);
    return *this;
}

Registro& Registro::Valor(int pos, int largura, rtl::Currency valor, std::string_view oque)
{
    char* destino = Posicao(pos, largura);
    const int64_t centavos = valor.cents();
    if (!Cabe(centavos, largura))
        throw rtl::Exception(std::string(oque) +
                             " não cabe no arquivo: " + rtl::FormatFloat("#,##0.00", valor.toDouble()) + " (" +
                             std::to_string(largura) + " dígitos de centavos, sem sinal)" + contexto_);
    Digitos(destino, centavos, largura);
    return *this;
}

Registro& Registro::Data(int pos, int largura, rtl::TDateTime data)
{
    char* destino = Posicao(pos, largura);
    const rtl::DateParts d = rtl::DecodeDate(data);
    if (d.year < 0 || d.year > 9999)
        throw rtl::Exception("Data fora do intervalo do arquivo: ano " + std::to_string(d.year) + contexto_);
    Digitos(destino, d.day, 2);
    Digitos(destino + 2, d.month, 2);
    if (largura == 6) Digitos(destino + 4, d.year % 100, 2);
    else Digitos(destino + 4, d.year, largura - 4);
    return *this;
}

Registro& Registro::Hora(int pos, rtl::TDateTime data)
{
    char* destino = Posicao(pos, 6);
    const rtl::TimeParts t = rtl::DecodeTime(data);
    Digitos(destino, t.hour, 2);
    Digitos(destino + 2, t.minute, 2);
    Digitos(destino + 4, t.second, 2);
    return *this;
}

LinhaRetorno::LinhaRetorno(std::string_view linha, int numero) : linha_(linha), numero_(numero)
{
    if (Ascii(linha)) return;
    inicio_.reserve(linha.size() + 1);
    for (size_t i = 0; i < linha.size(); ++i) {
        if (!Continuacao(linha[i])) inicio_.push_back(static_cast<uint32_t>(i));
    }
    inicio_.push_back(static_cast<uint32_t>(linha.size()));
}

std::string_view LinhaRetorno::Trecho(int pos, int largura) const
{
    const size_t n = static_cast<size_t>(Tamanho());
    size_t a = pos < 1 ? 0 : static_cast<size_t>(pos - 1);
    size_t b = a + static_cast<size_t>(largura < 0 ? 0 : largura);
    if (a > n) a = n;
    if (b > n) b = n;
    if (inicio_.empty()) return linha_.substr(a, b - a);
    return linha_.substr(inicio_[a], inicio_[b] - inicio_[a]);
}

std::string LinhaRetorno::Aparado(int pos, int largura) const
{
    std::string_view s = Trecho(pos, largura);
    while (!s.empty() && Espaco(s.front())) s.remove_prefix(1);
    while (!s.empty() && Espaco(s.back())) s.remove_suffix(1);
    return std::string(s);
}

void LinhaRetorno::Invalido(int pos, int largura) const
{
    throw rtl::EConvertError("Campo inválido na linha " + std::to_string(numero_) + ", posições " +
                             std::to_string(pos) + " a " + std::to_string(pos + largura - 1) + ": \"" +
                             std::string(Trecho(pos, largura)) + "\"");
}

int64_t LinhaRetorno::Inteiro(int pos, int largura) const
{
    std::string_view s = Trecho(pos, largura);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty() || s.size() > 18) Invalido(pos, largura);
    int64_t valor = 0;
    for (char c : s) {
        if (c < '0' || c > '9') Invalido(pos, largura);
        valor = valor * 10 + (c - '0');
    }
    return valor;
}

rtl::Currency LinhaRetorno::Centavos(int pos, int largura) const
{
    return rtl::Currency::fromRaw(Inteiro(pos, largura) * 100);
}

rtl::TDateTime LinhaRetorno::Data(int pos, int largura) const
{
    const std::string_view s = Trecho(pos, largura);
    if (static_cast<int>(s.size()) != largura) Invalido(pos, largura);
    bool vazia = true, branco = false;
    for (char c : s) {
        if (c == ' ') branco = true;
        else if (c < '0' || c > '9') Invalido(pos, largura);
        else if (c != '0') vazia = false;
    }
    // Unpaid titles carry a blank or zeroed credit date: no date.
    if (vazia) return 0;
    if (branco) Invalido(pos, largura);
    auto numero = [&](size_t i, size_t n) {
        int v = 0;
        for (size_t k = i; k < i + n; ++k) v = v * 10 + (s[k] - '0');
        return v;
    };
    const int dia = numero(0, 2);
    const int mes = numero(2, 2);
    int ano = numero(4, s.size() - 4);
    if (largura == 6) ano += ano > 69 ? 1900 : 2000;
    if (!rtl::IsValidDate(ano, mes, dia)) Invalido(pos, largura);
    return rtl::EncodeDate(ano, mes, dia);
}

} // namespace billing::cnab
