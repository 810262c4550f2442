#include "services/ValidaInscricaoEstadual.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "rtl/strings.h"

namespace {

// Raised inside a rule when a position must be read as a digit and cannot be
// (a "P" there, or the number is too short); the rule's answer is then "rejected".
struct Rejected {};

// The filtered number: digits and the capital P of São Paulo's rural producers.
class Numero {
public:
    explicit Numero(std::string texto) : t_(std::move(texto)) {}

    int L() const { return static_cast<int>(t_.size()); }

    // Positions count from 1.
    char Char(int pos) const
    {
        if (pos < 1 || pos > L()) throw Rejected{};
        return t_[static_cast<size_t>(pos - 1)];
    }

    int Digit(int pos) const
    {
        const char c = Char(pos);
        if (c < '0' || c > '9') throw Rejected{};
        return c - '0';
    }

    // Two leading characters compared as text.
    bool StartsWith(std::string_view prefixo) const
    {
        for (size_t i = 0; i < prefixo.size(); ++i)
            if (Char(static_cast<int>(i) + 1) != prefixo[i]) return false;
        return true;
    }

    // The number formed by positions 1 and 2.
    int FirstTwo() const { return Digit(1) * 10 + Digit(2); }

    // Weights applied to consecutive positions starting at `first`.
    int Sum(int first, std::initializer_list<int> pesos) const
    {
        int s = 0, pos = first;
        for (int p : pesos) s += Digit(pos++) * p;
        return s;
    }

    // Zeros on the left up to n characters; unchanged when already as long.
    Numero Padded(int n) const
    {
        if (L() >= n) return *this;
        return Numero(std::string(static_cast<size_t>(n - L()), '0') + t_);
    }

    Numero Sub(int first, int count) const { return Numero(rtl::Copy(t_, first, count)); }
    Numero operator+(const Numero& o) const { return Numero(t_ + o.t_); }
    static Numero Of(int digito) { return Numero(std::string(1, static_cast<char>('0' + digito))); }

private:
    std::string t_;
};

// The usual mod-11 digit: remainders 0 and 1 give 0.
int Mod11(int s)
{
    const int r = s % 11;
    return r < 2 ? 0 : 11 - r;
}

int Result(bool ok) { return ok ? 0 : 1; }

// Eight positions weighted 9 down to 2, mod-11 digit in position 9.
int RegraPadrao(const Numero& d) { return Result(Mod11(d.Sum(1, {9, 8, 7, 6, 5, 4, 3, 2})) == d.Digit(9)); }

// Two mod-11 digits in positions 12 and 13.
int RegraDuploDigito13(const Numero& d)
{
    if (Mod11(d.Sum(1, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) != d.Digit(12)) return 1;
    return Result(Mod11(d.Sum(1, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d.Digit(13));
}

int AC(const Numero& d)
{
    if (!d.StartsWith("01")) return 1;
    return RegraDuploDigito13(d);
}

int AL(const Numero& d)
{
    if (!d.StartsWith("24")) return 1;
    int dig = d.Sum(1, {9, 8, 7, 6, 5, 4, 3, 2}) * 10 % 11;
    if (dig == 10) dig = 0;
    return Result(dig == d.Digit(9));
}

int AP(const Numero& d)
{
    if (!d.StartsWith("03")) return 1;
    long n = 0;
    for (int i = 1; i <= 8; ++i) n = n * 10 + d.Digit(i);
    int p = 0, especial = 0;
    if (n >= 3000001 && n <= 3017000) {
        p = 5;
    } else if (n >= 3017001 && n <= 3019022) {
        p = 9;
        especial = 1;
    }
    const int s = p + d.Sum(1, {9, 8, 7, 6, 5, 4, 3, 2});
    int dig = 11 - s % 11;
    if (dig == 10) dig = 0;
    else if (dig == 11) dig = especial;
    return Result(dig == d.Digit(9));
}

int AM(const Numero& d)
{
    const int s = d.Sum(1, {9, 8, 7, 6, 5, 4, 3, 2});
    const int r = s < 11 ? 11 - s : s % 11;
    const int dig = r < 2 ? 0 : 11 - r;
    return Result(dig == d.Digit(9));
}

// Bahia: class 10 or 11 by the first digit; the second check digit is computed first.
// A remainder that would give 10 or 11 gives 0, as the other steps of the same rule do:
// otherwise no number of that series could ever be accepted.
int BA(const Numero& d)
{
    if (d.L() != 8 && d.L() != 9) return 0;
    const int primeiro = d.Digit(1);
    const bool classe11 = primeiro == 6 || primeiro == 7 || primeiro == 9;
    auto modulo = [&](int s) {
        const int r = s % (classe11 ? 11 : 10);
        if (classe11) return r < 2 ? 0 : 11 - r;
        return r == 0 ? 0 : 10 - r;
    };
    if (d.L() == 8) {
        const int segundo = modulo(d.Sum(1, {7, 6, 5, 4, 3, 2}));
        if (segundo != d.Digit(8)) return 1;
        const Numero t = d.Sub(1, 6) + Numero::Of(segundo);
        return Result(modulo(t.Sum(1, {8, 7, 6, 5, 4, 3, 2})) == d.Digit(7));
    }
    const int segundo = modulo(d.Sum(1, {8, 7, 6, 5, 4, 3, 2}));
    if (segundo != d.Digit(9)) return 1;
    const Numero t = d.Sub(1, 7) + Numero::Of(segundo);
    const int s = t.Sum(1, {9, 8, 7, 6, 5, 4, 3, 2});
    int primeiroDig;
    if (classe11) {
        primeiroDig = Mod11(s);
    } else {
        const int r = s % 10;
        primeiroDig = r < 2 ? 0 : 10 - r;
    }
    return Result(primeiroDig == d.Digit(8));
}

int GO(const Numero& d)
{
    const int n = d.FirstTwo();
    if (n != 10 && n != 11 && (n < 20 || n > 29)) return 1;
    return RegraPadrao(d);
}

int MA(const Numero& d)
{
    if (!d.StartsWith("12")) return 1;
    return RegraPadrao(d);
}

int MT(const Numero& d)
{
    const Numero e = d.Padded(11);
    return Result(Mod11(e.Sum(1, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == e.Digit(11));
}

int MS(const Numero& d)
{
    const int n = d.FirstTwo();
    if (n != 28 && n != 50) return 1;
    const int r = d.Sum(1, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    int dig = r == 0 ? 0 : 11 - r;
    if (dig > 9) dig = 0;
    return Result(dig == d.Digit(9));
}

int MG(const Numero& d)
{
    // A zero goes in after the municipality code for the first digit.
    const Numero t = d.Sub(1, 3) + Numero("0") + d.Sub(4, 8);
    std::string produtos;
    for (int i = 1; i <= 12; ++i) produtos += std::to_string(t.Digit(i) * (i % 2 == 1 ? 1 : 2));
    int s = 0;
    for (char c : produtos) s += c - '0';
    const int primeiro = (s + 9) / 10 * 10 - s;
    if (primeiro != d.Digit(12)) return 1;
    return Result(Mod11(d.Sum(1, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})) == d.Digit(13));
}

int PA(const Numero& d)
{
    const int n = d.FirstTwo();
    if (n != 15 && (n < 75 || n > 79)) return 1;
    return RegraPadrao(d);
}

int PR(const Numero& d)
{
    if (Mod11(d.Sum(1, {3, 2, 7, 6, 5, 4, 3, 2})) != d.Digit(9)) return 1;
    return Result(Mod11(d.Sum(1, {4, 3, 2, 7, 6, 5, 4, 3, 2})) == d.Digit(10));
}

int PE(const Numero& d)
{
    if (d.L() == 9) {
        if (Mod11(d.Sum(1, {8, 7, 6, 5, 4, 3, 2})) != d.Digit(8)) return 1;
        return Result(Mod11(d.Sum(1, {9, 8, 7, 6, 5, 4, 3, 2})) == d.Digit(9));
    }
    if (d.L() == 14) {
        const int r = d.Sum(1, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (r < 2) return 1;
        return Result(11 - r == d.Digit(14));
    }
    return 0;
}

int PI(const Numero& d)
{
    const Numero e = d.Padded(9);
    return Result(Mod11(e.Sum(1, {9, 8, 7, 6, 5, 4, 3, 2})) == e.Digit(9));
}

int RJ(const Numero& d)
{
    const Numero e = d.Padded(8);
    return Result(Mod11(e.Sum(1, {2, 7, 6, 5, 4, 3, 2})) == e.Digit(8));
}

int RN(const Numero& d)
{
    if (!d.StartsWith("20")) return 1;
    const int l = d.L();
    int s = 0;
    for (int pos = 1; pos < l; ++pos) s += d.Digit(pos) * (l - pos + 1);
    int dig = s * 10 % 11;
    if (dig == 10) dig = 0;
    return Result(dig == d.Digit(l));
}

int RS(const Numero& d)
{
    const Numero e = d.Padded(10);
    return Result(Mod11(e.Sum(1, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == e.Digit(10));
}

int RO(const Numero& d)
{
    // Nine-digit numbers are the older layout: municipality code, then six digits.
    const Numero e = d.L() == 9 ? Numero("00000000") + d.Sub(4, 6) : d;
    const int r = e.Sum(1, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    const int dig = r == 0 ? 1 : r == 1 ? 0 : 11 - r;
    return Result(dig == e.Digit(14));
}

int RR(const Numero& d)
{
    if (!d.StartsWith("24")) return 1;
    return Result(d.Sum(1, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == d.Digit(9));
}

int SP(const Numero& d)
{
    if (d.L() == 12) {
        if (d.Sum(1, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 != d.Digit(9)) return 1;
        return Result(d.Sum(1, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10 == d.Digit(12));
    }
    if (d.L() == 13) {
        // Rural producer: P, eight digits, the check digit, three digits not checked.
        if (d.Char(1) != 'P') return 1;
        return Result(d.Sum(2, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 == d.Digit(10));
    }
    return 0;
}

int TO(const Numero& d)
{
    // Nine digits: the layout Tocantins issues now, checked as most states are.
    if (d.L() == 9) return RegraPadrao(d);
    // The older eleven digits: positions 3 and 4 hold the kind of the registration and take no part.
    const int s = d.Sum(1, {9, 8}) + d.Sum(5, {7, 6, 5, 4, 3, 2});
    return Result(Mod11(s) == d.Digit(11));
}

struct Regra {
    const char* uf;
    int (*valida)(const Numero&);
};

const Regra kRegras[] = {
    {"AC", AC},
    {"AL", AL},
    {"AP", AP},
    {"AM", AM},
    {"BA", BA},
    {"CE", RegraPadrao},
    {"DF", RegraDuploDigito13},
    {"ES", RegraPadrao},
    {"GO", GO},
    {"MA", MA},
    {"MT", MT},
    {"MS", MS},
    {"MG", MG},
    {"PA", PA},
    {"PB", RegraPadrao},
    {"PR", PR},
    {"PE", PE},
    {"PI", PI},
    {"RJ", RJ},
    {"RN", RN},
    {"RS", RS},
    {"RO", RO},
    {"RR", RR},
    {"SC", RegraPadrao},
    {"SP", SP},
    {"SE", RegraPadrao},
    {"TO", TO},
};

} // namespace

int ValidaInscricaoEstadual(const std::string& IE, const std::string& UF)
{
    try {
        if (IE.empty()) return 1;
        if (rtl::Trim(IE) == "ISENTO") return 0;
        std::string filtrado;
        for (char c : IE)
            if ((c >= '0' && c <= '9') || c == 'P') filtrado += c;
        if (filtrado.empty()) return 1;
        const Numero d(std::move(filtrado));
        for (const Regra& r : kRegras)
            if (UF == r.uf) return r.valida(d);
        return 0; // no rule for that state
    } catch (const Rejected&) {
        return 1;
    } catch (...) {
        // Out of memory is the only other way here; the caller is promised no exception.
        return 1;
    }
}
