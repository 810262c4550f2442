/*
 * Converts PIX charges, locations and problem records to JSON text and back. Reading goes through
 * Read, which has Parse check the text, passes the object to a fill function and turns the JSON
 * library's exceptions into EACBrPixException. Writing collects the members in an ordered object,
 * so the order of the statements is the order in the text. The two charge types share a head, a
 * tail and a common reader, and differ in calendar and amount. Most fields at their default are
 * left out, so an absent field and a default one mean the same here.
 */
#include "billing/pix/schema.h"

#include "billing/pix/errors.h"
#include "billing/pix/jsonnumeros.h"
#include "rtl/cp1252.h"
#include "rtl/jsonnesting.h"
#include "rtl/utf8.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pix {

using Json = nlohmann::ordered_json;

namespace {

// Returns an object or raises. The nesting depth is checked on the raw text before the parser sees
// it, and its exception is turned into the client's own type.
Json Parse(const std::string& text)
{
    try {
        rtl::ConfereNiveisJson(text);
    } catch (const rtl::EJsonProfundo& e) {
        throw EACBrPixException(e.what());
    }
    Json j = Json::parse(RespostaComoUtf8(text), nullptr, false);
    // A valid document whose root is an array or a plain value is refused too. The message quotes
    // at most 200 bytes of the text, which keeps a large answer out of it.
    if (j.is_discarded() || !j.is_object()) throw EACBrPixException("JSON inválido: " + text.substr(0, 200));
    return j;
}

// Missing and null both give an empty text. Other types are returned as their JSON form, so an id
// sent as the number 123 reads as "123" instead of failing.
std::string Str(const Json& j, const char* key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// Integer fields of the schema that the run-time holds in 32 bits.
int Int32(const Json& j, const char* key, int minimo = std::numeric_limits<int>::min())
{
    // The limits handed to LerInteiro are those of int or tighter, so the cast has nothing to cut
    // off.
    return static_cast<int>(LerInteiro(j, key, minimo, std::numeric_limits<int>::max()));
}

std::string MoneyText(rtl::Currency c)
{
    char buf[40];
    const int64_t cents = c.cents();
    // The sign is written apart because the whole part may be zero: -5 cents gives 0 and 5, and
    // would lose its minus without it. The result is "-0.05", and 123456 cents give "1234.56".
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100LL,
                  std::llabs(cents) % 100LL);
    return buf;
}

// "2020-09-09T20:15:00.358Z" or with "+hh:mm"/"-hh:mm": the local value and the bias.
rtl::TDateTime ParseDateTime(const std::string& text, int* bias)
{
    // 0 stands for no date. The bias is not touched on this path, so the caller has to set it
    // beforehand, as ReadLocation does through Clear.
    if (text.empty()) return 0;
    std::string s = text;
    int b = 0;
    if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.pop_back();
    else if (s.size() > 19 && (s[s.size() - 6] == '+' || s[s.size() - 6] == '-') && s[s.size() - 3] == ':') {
        const int h = std::atoi(s.substr(s.size() - 5, 2).c_str()), m = std::atoi(s.substr(s.size() - 2).c_str());
        // The bias is the number of minutes to add to the local value to reach UTC, so its sign is
        // opposite to the text: "-03:00" gives 180 and "+05:30" gives -330.
        b = (h * 60 + m) * (s[s.size() - 6] == '-' ? 1 : -1);
        s.resize(s.size() - 6);
    }
    // Keeps three digits of the fraction, so ".358123" becomes ".358". The zone has to be removed
    // first, or it would be cut off along with the extra digits.
    if (const auto dot = s.find('.'); dot != std::string::npos && s.size() > dot + 4) s.resize(dot + 4);
    rtl::TDateTime v = 0;
    if (!rtl::TryIsoToDateTime(s, v)) throw EACBrPixException("Data inválida: " + text);
    if (bias) *bias = b;
    return v;
}

std::string DateTimeText(rtl::TDateTime v, int bias)
{
    std::string s = rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", v);
    if (bias == 0) return s + "Z";
    const int a = std::abs(bias);
    char buf[24];
    // Reverses the sign rule of ParseDateTime: 180 is written as "-03:00" and -330 as "+05:30". A
    // bias of 0 has already left above with "Z".
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", bias > 0 ? '-' : '+', a / 60, a % 60);
    return s + buf;
}

std::string DateText(rtl::TDateTime v) { return rtl::FormatDateTime("yyyy-mm-dd", v); }

rtl::TDateTime ParseDate(const std::string& text)
{
    // Days are the whole part of the value, so floor drops a time of day that came with the date.
    return text.empty() ? 0 : std::floor(ParseDateTime(text, nullptr));
}

void PutStr(Json& j, const char* key, const std::string& v)
{
    // An empty text is left out instead of written as "", so the receiver sees no such member.
    if (!v.empty()) j[key] = v;
}

// Reading wraps the JSON library's type errors into the client's own exception.
template <class F>
void Read(const std::string& json, F&& fill)
{
    // Stays outside the try because Parse already raises the client's own exception; only the fill
    // function can let the library's type errors through.
    const Json j = Parse(json);
    try {
        fill(j);
    } catch (const nlohmann::json::exception& e) {
        throw EACBrPixException(std::string("JSON inválido: ") + e.what());
    }
}

Json LocationJson(const TACBrPIXLocation& l)
{
    // Starts as an object and not as the default null, so a location without any values is written
    // as {}. WriteCommonHead tests for that and leaves out loc.
    Json j = Json::object();
    if (l.id != 0) j["id"] = l.id;
    PutStr(j, "txid", l.txId);
    PutStr(j, "location", l.location);
    if (l.tipoCob != tcoNenhuma) j["tipoCob"] = l.tipoCob == tcoCob ? "cob" : "cobv";
    // Passing the stored bias keeps the zone the location was read with: a time that came with
    // "-03:00" is written with it again.
    if (l.criacao != 0) j["criacao"] = DateTimeText(l.criacao, l.criacao_Bias);
    return j;
}

void ReadLocation(const Json& j, TACBrPIXLocation& l)
{
    l.Clear();
    l.id = LerInteiro(j, "id");
    l.txId = Str(j, "txid");
    l.location = Str(j, "location");
    const std::string tipo = Str(j, "tipoCob");
    // An unknown kind becomes tcoNenhuma, which LocationJson then leaves out, so such a text does
    // not survive reading and writing back.
    l.tipoCob = tipo == "cob" ? tcoCob : tipo == "cobv" ? tcoCobV : tcoNenhuma;
    l.criacao = ParseDateTime(Str(j, "criacao"), &l.criacao_Bias);
}

Json ModalidadeJson(const TACBrPIXModalidadeValor& m)
{
    Json j = Json::object();
    // Written without a test, because the callers add this block only when modalidade is not 0.
    j["modalidade"] = m.modalidade;
    j["valorPerc"] = MoneyText(m.valorPerc);
    return j;
}

void WriteCommonHead(Json& j, const TACBrPIXCobBase& c, bool dueDate)
{
    // dueDate selects the calendar: a charge with a due date writes the date and the days of
    // validity after it, any other writes expiracao. A value set for the other kind is silently
    // left out.
    Json cal = Json::object();
    if (c.calendario.criacao != 0) cal["criacao"] = DateTimeText(c.calendario.criacao, 0);
    if (!dueDate && c.calendario.expiracao != 0) cal["expiracao"] = c.calendario.expiracao;
    if (dueDate && c.calendario.dataDeVencimento != 0)
        cal["dataDeVencimento"] = DateText(c.calendario.dataDeVencimento);
    if (dueDate && c.calendario.validadeAposVencimento != 0)
        cal["validadeAposVencimento"] = c.calendario.validadeAposVencimento;
    if (!cal.empty()) j["calendario"] = cal;
    PutStr(j, "txid", c.txid);
    if (c.revisao != 0) j["revisao"] = c.revisao;
    Json dev = Json::object();
    PutStr(dev, "cpf", c.devedor.cpf);
    PutStr(dev, "cnpj", c.devedor.cnpj);
    PutStr(dev, "nome", c.devedor.nome);
    if (!dev.empty()) j["devedor"] = dev;
    const Json loc = LocationJson(c.loc);
    if (!loc.empty()) j["loc"] = loc;
    PutStr(j, "location", c.location);
    if (c.status != stcNENHUM) j["status"] = StatusCobrancaToString(c.status);
}

// Kept apart from the head so that each charge type can put its own valor between the two.
void WriteCommonTail(Json& j, const TACBrPIXCobBase& c)
{
    PutStr(j, "chave", c.chave);
    PutStr(j, "solicitacaoPagador", c.solicitacaoPagador);
    PutStr(j, "pixCopiaECola", c.pixCopiaECola);
    if (!c.pix.empty()) {
        Json list = Json::array();
        for (const auto& p : c.pix) {
            Json e = Json::object();
            PutStr(e, "endToEndId", p.endToEndId);
            PutStr(e, "txid", p.txid);
            // Unlike the optional members around it, the amount of a received payment is written
            // even when it is zero, as "0.00".
            e["valor"] = MoneyText(p.valor);
            if (p.horario != 0) e["horario"] = DateTimeText(p.horario, 0);
            PutStr(e, "infoPagador", p.infoPagador);
            list.push_back(e);
        }
        j["pix"] = list;
    }
}

// Fills an already cleared charge: a missing block leaves its members alone and payments are
// appended to pix, so without the Clear in SetAsJSON old data would mix with new.
void ReadCommon(const Json& j, TACBrPIXCobBase& c)
{
    // A block of the wrong type is passed over like a missing one and raises nothing. The same
    // holds for devedor, loc and pix.
    if (const auto it = j.find("calendario"); it != j.end() && it->is_object()) {
        c.calendario.criacao = ParseDateTime(Str(*it, "criacao"), nullptr);
        // The lower limit of 0 applies to expiracao alone; validadeAposVencimento below has no
        // limit but that of int.
        c.calendario.expiracao = Int32(*it, "expiracao", 0);
        c.calendario.dataDeVencimento = ParseDate(Str(*it, "dataDeVencimento"));
        c.calendario.validadeAposVencimento = Int32(*it, "validadeAposVencimento");
    }
    if (const auto it = j.find("devedor"); it != j.end() && it->is_object()) {
        c.devedor.cpf = Str(*it, "cpf");
        c.devedor.cnpj = Str(*it, "cnpj");
        c.devedor.nome = Str(*it, "nome");
    }
    if (const auto it = j.find("loc"); it != j.end() && it->is_object()) ReadLocation(*it, c.loc);
    c.chave = Str(j, "chave");
    c.solicitacaoPagador = Str(j, "solicitacaoPagador");
    c.txid = Str(j, "txid");
    c.revisao = Int32(j, "revisao");
    c.location = Str(j, "location");
    c.status = StringToStatusCobranca(Str(j, "status"));
    c.pixCopiaECola = Str(j, "pixCopiaECola");
    if (const auto it = j.find("pix"); it != j.end() && it->is_array()) {
        for (const auto& e : *it) {
            if (!e.is_object()) continue;
            TACBrPIX p;
            p.endToEndId = Str(e, "endToEndId");
            p.txid = Str(e, "txid");
            p.valor = LerMoeda(e, "valor");
            p.horario = ParseDateTime(Str(e, "horario"), nullptr);
            p.infoPagador = Str(e, "infoPagador");
            c.pix.push_back(p);
        }
    }
}

} // namespace

// Text that is already valid UTF-8 passes unchanged. Otherwise the whole body is taken as
// Windows-1252, where for example "ç" is the single byte E7, which is not valid UTF-8 before an
// ordinary letter. The token answer goes through here as well.
std::string RespostaComoUtf8(const std::string& body) { return rtl::Utf8Valid(body) ? body : rtl::Cp1252ToUtf8(body); }

std::string StatusCobrancaToString(TACBrPIXStatusCobranca s)
{
    switch (s) {
    case stcATIVA:
        return "ATIVA";
    case stcCONCLUIDA:
        return "CONCLUIDA";
    case stcREMOVIDA_PELO_USUARIO_RECEBEDOR:
        return "REMOVIDA_PELO_USUARIO_RECEBEDOR";
    case stcREMOVIDA_PELO_PSP:
        return "REMOVIDA_PELO_PSP";
    default:
        // stcNENHUM gives an empty text, the counterpart of StringToStatusCobranca, which maps
        // empty or unknown texts to stcNENHUM.
        return {};
    }
}

TACBrPIXStatusCobranca StringToStatusCobranca(const std::string& s)
{
    // The comparison is exact, including case, so "ativa" is not recognised and ends as stcNENHUM.
    if (s == "ATIVA") return stcATIVA;
    if (s == "CONCLUIDA") return stcCONCLUIDA;
    if (s == "REMOVIDA_PELO_USUARIO_RECEBEDOR") return stcREMOVIDA_PELO_USUARIO_RECEBEDOR;
    if (s == "REMOVIDA_PELO_PSP") return stcREMOVIDA_PELO_PSP;
    return stcNENHUM;
}

// ---- Problem

void TACBrPIXProblema::Clear()
{
    type_uri.clear();
    title.clear();
    status = 0;
    detail.clear();
    correlationId.clear();
    violacoes.clear();
}

void TACBrPIXProblema::SetAsJSON(const std::string& json)
{
    // Runs before the parse, so an unreadable error body leaves an empty record and not the
    // previous problem.
    Clear();
    Read(json, [&](const Json& j) {
        type_uri = Str(j, "type");
        title = Str(j, "title");
        status = Int32(j, "status");
        detail = Str(j, "detail");
        correlationId = Str(j, "correlationId");
        if (const auto it = j.find("violacoes"); it != j.end() && it->is_array())
            for (const auto& v : *it)
                if (v.is_object()) violacoes.push_back({Str(v, "razao"), Str(v, "propriedade")});
    });
}

std::string TACBrPIXProblema::AsJSON() const
{
    Json j = Json::object();
    PutStr(j, "type", type_uri);
    PutStr(j, "title", title);
    if (status != 0) j["status"] = status;
    PutStr(j, "detail", detail);
    PutStr(j, "correlationId", correlationId);
    if (!violacoes.empty()) {
        Json list = Json::array();
        // A list whose items are all pairs starting with a string is turned into an object by the
        // JSON library, so each violation becomes an object with two members and not a nested
        // array.
        for (const auto& v : violacoes) list.push_back({{"razao", v.razao}, {"propriedade", v.propriedade}});
        j["violacoes"] = list;
    }
    return j.dump();
}

// ---- Location

void TACBrPIXLocation::Clear()
{
    id = 0;
    txId.clear();
    location.clear();
    tipoCob = tcoNenhuma;
    criacao = 0;
    criacao_Bias = 0;
}

std::string TACBrPIXLocation::AsJSON() const { return LocationJson(*this).dump(); }

void TACBrPIXLocation::SetAsJSON(const std::string& json)
{
    // The record is cleared inside ReadLocation, after a successful parse, so broken text raises
    // and leaves the old values in place. The charge readers clear first instead.
    Read(json, [&](const Json& j) { ReadLocation(j, *this); });
}

// ---- Charges

void TACBrPIXCobBase::ClearBase()
{
    // Assigning an empty value resets the nested struct as a whole, so members added to it later
    // are covered.
    calendario = {};
    devedor = {};
    loc.Clear();
    chave.clear();
    solicitacaoPagador.clear();
    txid.clear();
    revisao = 0;
    location.clear();
    status = stcNENHUM;
    pixCopiaECola.clear();
    pix.clear();
}

void TACBrPIXCob::Clear()
{
    ClearBase();
    valor = {};
}

std::string TACBrPIXCob::AsJSON() const
{
    Json j = Json::object();
    WriteCommonHead(j, *this, false);
    // A zero amount is normally left out, but if the payer may change it the block is still needed
    // and goes out with "0.00" and the flag.
    if (valor.original.raw() != 0 || valor.modalidadeAlteracao) {
        Json v = Json::object();
        v["original"] = MoneyText(valor.original);
        if (valor.modalidadeAlteracao) v["modalidadeAlteracao"] = 1;
        j["valor"] = v;
    }
    WriteCommonTail(j, *this);
    return j.dump();
}

void TACBrPIXCob::SetAsJSON(const std::string& json)
{
    Clear();
    Read(json, [&](const Json& j) {
        ReadCommon(j, *this);
        if (const auto it = j.find("valor"); it != j.end() && it->is_object()) {
            valor.original = LerMoeda(*it, "original");
            // Any number but 0 turns the flag on, while writing always uses 1, so a 2 that was
            // read goes back as 1.
            valor.modalidadeAlteracao = LerInteiro(*it, "modalidadeAlteracao") != 0;
        }
    });
}

void TACBrPIXCobV::Clear()
{
    ClearBase();
    valor = {};
}

std::string TACBrPIXCobV::AsJSON() const
{
    Json j = Json::object();
    WriteCommonHead(j, *this, true);
    Json v = Json::object();
    if (valor.original.raw() != 0) v["original"] = MoneyText(valor.original);
    // A modalidade of 0 marks a block as not set, so an amount stored without a modalidade is not
    // written. Interest, rebate and discount follow the same rule.
    if (valor.multa.modalidade != 0) v["multa"] = ModalidadeJson(valor.multa);
    if (valor.juros.modalidade != 0) v["juros"] = ModalidadeJson(valor.juros);
    if (valor.abatimento.modalidade != 0) v["abatimento"] = ModalidadeJson(valor.abatimento);
    if (valor.desconto.modalidade != 0) {
        Json d = Json::object();
        d["modalidade"] = valor.desconto.modalidade;
        // Dated discounts and the single valorPerc exclude each other in the text: once the list
        // has an entry, valorPerc is left out even if it is set.
        if (!valor.desconto.descontosDataFixa.empty()) {
            Json list = Json::array();
            for (const auto& e : valor.desconto.descontosDataFixa)
                list.push_back({{"data", DateText(e.data)}, {"valorPerc", MoneyText(e.valorPerc)}});
            d["descontoDataFixa"] = list;
        } else {
            d["valorPerc"] = MoneyText(valor.desconto.valorPerc);
        }
        v["desconto"] = d;
    }
    if (!v.empty()) j["valor"] = v;
    WriteCommonTail(j, *this);
    return j.dump();
}

void TACBrPIXCobV::SetAsJSON(const std::string& json)
{
    Clear();
    Read(json, [&](const Json& j) {
        ReadCommon(j, *this);
        const auto it = j.find("valor");
        // Leaving early loses nothing, since the common part is already read and only members of
        // valor follow. They keep the zeros from Clear.
        if (it == j.end() || !it->is_object()) return;
        valor.original = LerMoeda(*it, "original");
        // Reads one block of modalidade and amount. A missing block leaves modalidade at 0, which
        // AsJSON takes as not set, so it stays absent when written back.
        auto mod = [&](const char* key, TACBrPIXModalidadeValor& m) {
            if (const auto f = it->find(key); f != it->end() && f->is_object()) {
                m.modalidade = Int32(*f, "modalidade");
                m.valorPerc = LerMoeda(*f, "valorPerc");
            }
        };
        mod("multa", valor.multa);
        mod("juros", valor.juros);
        mod("abatimento", valor.abatimento);
        if (const auto d = it->find("desconto"); d != it->end() && d->is_object()) {
            valor.desconto.modalidade = Int32(*d, "modalidade");
            valor.desconto.valorPerc = LerMoeda(*d, "valorPerc");
            // Reading accepts valorPerc and the dated list side by side, and entries that are not
            // objects are skipped. When both are present, AsJSON writes the list alone.
            if (const auto l = d->find("descontoDataFixa"); l != d->end() && l->is_array())
                for (const auto& e : *l)
                    if (e.is_object())
                        valor.desconto.descontosDataFixa.push_back({ParseDate(Str(e, "data")), LerMoeda(e, "valorPerc")});
        }
    });
}

} // namespace pix
