/*
 * Builds Pix QR code text and talks to a payment provider's HTTP API. A TPixCDLoc holds the
 * receiver, log, proxy and timeout settings and is linked both ways with a TPixCDPSP, which holds
 * the key, credentials, token and one shared Http_ object. An endpoint call runs PrepararHTTP,
 * which authenticates and then empties the request, adds its path parameters or body, and goes
 * through Executar, AcessarEndPoint, TransmitirHttp and EnviarUmaVez. The answer comes back up the
 * same path, with event handlers able to change it, and ends either parsed or as a Problema.
 * Because Http_ and the URL parameters are shared, anything set before PrepararHTTP is lost.
 */
#include "billing/pix/pixcdloc.h"

#include "billing/pix/brcode.h"
#include "billing/pix/openssl.h"
#include "net/url.h"
#include "rtl/cp1252.h"
#include "rtl/jsonnesting.h"
#include "rtl/strings.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace pix {

namespace {

// Shared by the static QR code, the PSP's component check and the endpoint constructor, so a
// missing link on either side reads the same.
const char* const kSemComponente = "Componente ACBrPSP não atribuido";

std::string AmountText(rtl::Currency v)
{
    // Decimal with "." and no more decimals than the value has.
    char buf[48];
    const int64_t raw = v.raw();
    const uint64_t a = raw < 0 ? static_cast<uint64_t>(-raw) : static_cast<uint64_t>(raw);
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", raw < 0 ? "-" : "", static_cast<unsigned long long>(a / 10000),
                  static_cast<unsigned long long>(a % 10000));
    // The text has a "." at this point, so stripping zeros stops there at the latest: "100.0000"
    // becomes "100." and then "100", keeping its integer zeros.
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Every line gets a CRLF, the last one included; an empty list gives an empty string.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Codes that TransmitirHttp may follow. Any other 3xx, such as 308, goes back to the caller as an
// ordinary answer.
bool IsRedirect(int code) { return code == 301 || code == 302 || code == 303 || code == 307; }

} // namespace

// ---- Query strings and masking

std::string EncodeURLElement(const std::string& s)
{
    // Works byte by byte, so a UTF-8 character becomes one escape per byte: "ã" (C3 A3) gives
    // "%C3%A3". A space becomes "%20", not "+".
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out.push_back(static_cast<char>(c));
        else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string DecodeURL(const std::string& s)
{
    // Gives -1 for a character that is not a hex digit, which the loop below uses to tell a real
    // escape from a stray "%".
    auto hexValue = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An incomplete or malformed escape is copied as it stands: "%41" becomes "A", but "%4"
        // and "%zz" stay. The bound on i + 2 keeps both digit reads inside the string.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            // Skips the two digits; the loop's own ++i then passes the "%".
            i += 2;
        } else out.push_back(s[i]);
    }
    return out;
}

std::string TACBrQueryParams::AsURL() const
{
    std::string out;
    for (size_t i = 0; i < Count(); ++i) {
        const std::string name = Names(i);
        // An entry without a name is left out. The "&" is added only once something has been
        // written, so a skipped first entry leaves no leading separator.
        if (name.empty()) continue;
        if (!out.empty()) out += "&";
        out += EncodeURLElement(name) + "=" + EncodeURLElement(ValueFromIndex(i));
    }
    return out;
}

void TACBrQueryParams::SetAsURL(const std::string& text)
{
    // Replaces the whole list, so an empty text, or a lone "?", leaves it empty.
    Clear();
    std::string s = rtl::Trim(text);
    if (!s.empty() && s[0] == '?') s.erase(0, 1);
    s = DecodeURL(s);
    if (s.empty()) return;
    size_t start = 0;
    // Cuts at each "&" and adds the last piece before leaving: "?a=1&b=2" adds "a=1" and then
    // "b=2".
    while (true) {
        const auto amp = s.find('&', start);
        Add(s.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
}

// Works on a copy, so the text that is sent or parsed keeps its values. It scans once per key for
// JSON members and once more per key for form fields. Key matching is case-sensitive.
std::string MascararLog(const std::string& text)
{
    static const char* const kJsonKeys[] = {"client_secret", "access_token", "refresh_token", "cpf", "cnpj", "nome"};
    static const char* const kFormKeys[] = {"client_secret", "access_token", "refresh_token"};
    std::string s = text;
    // JSON: "key" : "value" (or a bare value up to the next , or }).
    for (const char* key : kJsonKeys) {
        // The closing quote is part of the search, so "nome" does not match inside a longer key
        // such as "nomeFantasia".
        const std::string quoted = std::string("\"") + key + "\"";
        size_t pos = 0;
        while ((pos = s.find(quoted, pos)) != std::string::npos) {
            size_t i = pos + quoted.size();
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
            // No colon means the quoted word was a value and not a key; the search goes on after
            // it.
            if (i >= s.size() || s[i] != ':') {
                pos = i;
                continue;
            }
            ++i;
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
            size_t end = i;
            if (i < s.size() && s[i] == '"') {
                // A backslash skips the character after it, so an escaped quote does not end the
                // value early. That step can pass the end of a cut-off text, which is why end is
                // clamped to the size before the replace.
                end = i + 1;
                while (end < s.size() && s[end] != '"') end += s[end] == '\\' ? 2 : 1;
                end = std::min(end + 1, s.size());
                s.replace(i, end - i, "\"***\"");
                // The replacement "***" with its quotes is five characters long; resuming after it
                // keeps the scan moving forward.
                pos = i + 5;
            } else {
                while (end < s.size() && s[end] != ',' && s[end] != '}' && s[end] != '\r' && s[end] != '\n') ++end;
                // A bare number is replaced by a quoted string as well: "cpf": 123, becomes "cpf":
                // "***", in the log.
                s.replace(i, end - i, "\"***\"");
                pos = i + 5;
            }
        }
    }
    // Form bodies: key=value up to the next &.
    for (const char* key : kFormKeys) {
        const std::string prefix = std::string(key) + "=";
        size_t pos = 0;
        while ((pos = s.find(prefix, pos)) != std::string::npos) {
            // The key has to begin a field, at the start of the text or after one of these
            // separators. Otherwise the tail of a longer name, as in "my_access_token=", would
            // match.
            if (pos > 0 && s[pos - 1] != '&' && s[pos - 1] != '?' && s[pos - 1] != ' ' && s[pos - 1] != '\n') {
                pos += prefix.size();
                continue;
            }
            const size_t v = pos + prefix.size();
            size_t end = s.find_first_of("&\r\n ", v);
            if (end == std::string::npos) end = s.size();
            s.replace(v, end - v, "***");
            // Moves past the three asterisks so the same field is not found again.
            pos = v + 3;
        }
    }
    return s;
}

// Random (version 4) GUID in upper case with braces. Returns an empty string when OpenSSL cannot
// supply random bytes, so callers have to check for that.
std::string NovoGUID()
{
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) return {};
    // The high four bits of byte 6 are fixed to version 4 and the top two bits of byte 8 to the
    // standard variant: AB becomes 4B, and FF becomes BF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // The text takes 38 characters plus the terminator, so it fits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return buf;
}

// ---- Receiver

void TACBrPixRecebedor::SetNome(const std::string& v)
{
    // The comparison is with the stored, already normalised name. Passing back what Nome()
    // returned changes nothing, while any other spelling is normalised again.
    if (v != Nome_) Nome_ = NormalizarTextoRecebedor(v, 25);
}

void TACBrPixRecebedor::SetCidade(const std::string& v)
{
    if (v != Cidade_) Cidade_ = NormalizarTextoRecebedor(v, 15);
}

void TACBrPixRecebedor::SetUF(const std::string& v)
{
    if (v == UF_) return;
    // Checked before it is stored, so a refused value leaves the old one in place. Blank text
    // skips the check and empties the field.
    const std::string uf = rtl::Trim(v);
    if (!uf.empty()) {
        const std::string erro = ValidarUF(uf);
        if (!erro.empty()) throw EACBrPixException(erro);
    }
    UF_ = uf;
}

void TACBrPixRecebedor::SetCEP(const std::string& v)
{
    // Stored as digits alone: "01310-100" becomes "01310100".
    if (v != CEP_) CEP_ = rtl::OnlyDigits(v);
}

void TACBrPixRecebedor::SetCodCategoriaComerciante(int v)
{
    if (v == MCC_) return;
    // 0 means no category and is accepted; 1 to 99 and anything above 9999 are refused, with the
    // old value kept.
    if (v != 0 && (v < 100 || v > 9999)) throw EACBrPixException("MCC fora da Faixa, 0100-9999");
    MCC_ = v;
}

void TACBrPixRecebedor::Clear()
{
    Nome_.clear();
    Cidade_.clear();
    CEP_.clear();
    MCC_ = 0;
}

void TACBrPixRecebedor::Assign(const TACBrPixRecebedor& Source)
{
    Nome_ = Source.Nome_;
    Cidade_ = Source.Cidade_;
    CEP_ = Source.CEP_;
    MCC_ = Source.MCC_;
}

// ---- Component

TPixCDLoc::TPixCDLoc() : TACBrComponent("TPixCDLoc") {}

TPixCDLoc::~TPixCDLoc()
{
    // Clears the PSP's pointer back to this object, which would otherwise outlive it. The PSP
    // itself is not deleted: the link carries no ownership.
    if (PSP_ && PSP_->PixCD_ == this) PSP_->PixCD_ = nullptr;
}

// Keeps both ends of the link in step. The old PSP is unlinked, and the new one is told through
// SetACBrPixCD, which in turn unlinks it from any component it had before.
void TPixCDLoc::SetPSP(TPixCDPSP* Value)
{
    if (Value == PSP_) return;
    if (Value) RegistrarLog("Atribuindo PSP: " + Value->ClassName() + ", Nome: " + Value->Name);
    else RegistrarLog("Atribuindo PSP: Nil");
    TPixCDPSP* old = PSP_;
    // Has to be set before SetACBrPixCD is called: that method calls back here when it sees PSP_
    // differing from itself, and the two would otherwise keep calling each other.
    PSP_ = Value;
    if (old && old->PixCD_ == this) old->PixCD_ = nullptr;
    if (Value && Value->PixCD_ != this) Value->SetACBrPixCD(this);
}

void TPixCDLoc::Notification(TACBrComponent* AComponent, TOperation Operation)
{
    // The PSP's destructor calls this to drop the link. Notices about any other component are
    // ignored by comparing pointers.
    if (Operation == TOperation::opRemove && AComponent && AComponent == PSP_) {
        RegistrarLog("Removendo PSP: " + AComponent->ClassName() + ", Nome: " + AComponent->Name);
        PSP_ = nullptr;
    }
}

// The handler sees each line first, whatever its level, and can set Tratado to keep it out of the
// file. The file gets a line when NivelLog is at least aNivelLog and a file name is set.
void TPixCDLoc::RegistrarLog(const std::string& ALinha, int aNivelLog)
{
    bool Tratado = false;
    if (QuandoGravarLog) QuandoGravarLog(ALinha, Tratado);
    if (Tratado || NivelLog < aNivelLog || ArqLOG.empty()) return;
    try {
        // Opened and closed for each line, so the file is not held between calls. Binary mode
        // keeps the explicit CRLF from being translated a second time on Windows.
        std::ofstream out(ArqLOG, std::ios::binary | std::ios::app);
        if (!out) return;
        out << rtl::Utf8ToCp1252(rtl::FormatDateTime("dd/mm/yy hh:nn:ss:zzz", rtl::Now()) + " - " + ALinha) << "\r\n";
    } catch (...) {
        // a log that cannot be written never stops the work
    }
}

// Shorthand that takes the Pix key from the linked PSP, so it needs one; the other overload takes
// the key as an argument and works without a PSP.
std::string TPixCDLoc::GerarQRCodeEstatico(rtl::Currency Valor, const std::string& infoAdicional,
                                           const std::string& TxId)
{
    if (!PSP_) DispararExcecao(EACBrPixException(kSemComponente));
    return GerarQRCodeEstatico(PSP_->ChavePIX(), Valor, infoAdicional, TxId);
}

std::string TPixCDLoc::GerarQRCodeEstatico(const std::string& ChavePix, rtl::Currency Valor,
                                           const std::string& infoAdicional, const std::string& TxId)
{
    const bool log = LogAtivo(1);
    if (log)
        RegistrarLog("GerarQRCodeEstatico( " + AmountText(Valor) + ", " + ChavePix + ", " + infoAdicional + ", " +
                     TxId + " )");
    // Problems are gathered and raised as one exception, one per line, so the user can mend them
    // all at once. A missing key is reported as missing and not also as invalid.
    std::string erros;
    if (Recebedor_.Nome().empty()) erros += "Nome do Recebedor não informado\n";
    if (Recebedor_.Cidade().empty()) erros += "Cidade do Recebedor não informada\n";
    if (ChavePix.empty()) erros += "Chave Pix não informada\n";
    else if (DetectarTipoChave(ChavePix) == tchNenhuma) erros += "Chave Pix inválida\n";
    if (!erros.empty()) DispararExcecao(EACBrPixException(erros));

    TCamposBRCode qr;
    qr.MerchantName = Recebedor_.Nome();
    qr.MerchantCity = Recebedor_.Cidade();
    qr.PostalCode = Recebedor_.CEP();
    qr.PixKey = ChavePix;
    qr.TransactionAmount = Valor;
    qr.AdditionalInfo = infoAdicional;
    qr.TxId = TxId;
    std::string result = MontarBRCode(qr);
    if (log) RegistrarLog("   " + result);
    return result;
}

// Carries the location URL in place of a Pix key, so neither a key nor a PSP is needed, only the
// receiver's name and city. TxID and an amount above zero appear in the log line when given.
std::string TPixCDLoc::GerarQRCodeDinamico(const std::string& Location, const std::string& TxID, rtl::Currency Valor)
{
    const bool log = LogAtivo(1);
    if (log) {
        std::string line = "GerarQRCodeDinamico( " + Location;
        if (!TxID.empty()) line += ", " + TxID;
        if (Valor.raw() > 0) line += ", " + AmountText(Valor);
        RegistrarLog(line + " )");
    }
    std::string erros;
    if (Recebedor_.Nome().empty()) erros += "Nome do Recebedor não informado\n";
    if (Recebedor_.Cidade().empty()) erros += "Cidade do Recebedor não informada\n";
    if (!erros.empty()) DispararExcecao(EACBrPixException(erros));

    TCamposBRCode qr;
    // Marks the code as dynamic for MontarBRCode; the static variant leaves this at its default
    // and fills PixKey.
    qr.Dinamico = true;
    qr.MerchantName = Recebedor_.Nome();
    qr.MerchantCity = Recebedor_.Cidade();
    qr.PostalCode = Recebedor_.CEP();
    qr.URL = Location;
    qr.TxId = TxID;
    qr.TransactionAmount = Valor;
    std::string result = MontarBRCode(qr);
    if (log) RegistrarLog("   " + result);
    return result;
}

// ---- PSP

TPixCDPSP::TPixCDPSP(const char* className)
    : TACBrComponent(className), Scopes{scCobWrite, scCobRead, scPixWrite, scPixRead},
      epLoc_(std::make_unique<TACBrPixEndPointLoc>(this))
{}

// PixCD_ is cleared first and the component is then notified, so it drops its pointer to this
// object before the memory goes away.
TPixCDPSP::~TPixCDPSP()
{
    if (PixCD_) {
        TPixCDLoc* pixcd = PixCD_;
        PixCD_ = nullptr;
        if (pixcd->PSP_ == this) pixcd->Notification(this, TOperation::opRemove);
    }
}

// Mirror of TPixCDLoc::SetPSP. Either side can start the link: the first sets its own pointer,
// calls the other, and the "!= this" test ends the exchange.
void TPixCDPSP::SetACBrPixCD(TPixCDLoc* Value)
{
    if (Value == PixCD_) return;
    TPixCDLoc* old = PixCD_;
    PixCD_ = Value;
    if (old && old->PSP_ == this) old->PSP_ = nullptr;
    if (Value && Value->PSP_ != this) Value->SetPSP(this);
}

void TPixCDPSP::Notification(TACBrComponent* AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent == PixCD_) PixCD_ = nullptr;
}

void TPixCDPSP::SetChavePIX(const std::string& Value)
{
    if (Value == ChavePIX_) return;
    // The key is trimmed and its type detected before anything is stored, so an invalid key raises
    // and leaves both key and type as they were. Blank text clears the key and sets the type to
    // tchNenhuma.
    const std::string chave = rtl::Trim(Value);
    TACBrPIXTipoChave tipo = tchNenhuma;
    if (!chave.empty()) {
        tipo = DetectarTipoChave(chave);
        if (tipo == tchNenhuma) throw EACBrPixException("Chave Inválida: " + Value);
    }
    ChavePIX_ = chave;
    TipoChave_ = tipo;
}

// A real change drops the authenticated state, so the next PrepararHTTP authenticates with the new
// credentials. Setting the same value again keeps the current token in use.
void TPixCDPSP::DefinirClientID(const std::string& v)
{
    if (v == ClientID_.Get()) return;
    ClientID_.Set(v);
    fpAutenticado = false;
}

void TPixCDPSP::DefinirClientSecret(const std::string& v)
{
    if (v == ClientSecret_.Get()) return;
    ClientSecret_.Set(v);
    fpAutenticado = false;
}

// Strictly above: a message marked 2 needs NivelLog 3 or more. Without a component the level
// counts as 1.
bool TPixCDPSP::NivelAcima(int Acima) const { return (PixCD_ ? PixCD_->NivelLog : 1) > Acima; }

void TPixCDPSP::RegistrarLog(const std::string& Linha, int Acima)
{
    // The level has been judged here, so the line is passed on as level 1. Unlike lines logged by
    // the component itself, a PSP line below the level does not reach QuandoGravarLog either.
    if (PixCD_ && NivelAcima(Acima)) PixCD_->RegistrarLog(Linha, 1);
}

void TPixCDPSP::VerificarACBrPixCD()
{
    if (!PixCD_) throw EACBrPixException(kSemComponente);
}

// Default that reports itself as not implemented, naming the concrete class. A PSP class has to
// supply its own base URL, since CalcularURLEndPoint asks for it on each call.
void TPixCDPSP::ObterURLAmbiente(TACBrPixCDAmbienteLoc, std::string&)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "Método %s não implementado na Classe %s", "ObterURLAmbiente", ClassName().c_str());
    DispararExcecao(EACBrPixHttpException(buf));
}

// Runs on every send, redirects included, so a proxy or timeout changed on the component applies
// from the next send.
void TPixCDPSP::ConfigurarHTTP()
{
    RegistrarLog("ConfigurarHTTP", 2);
    ConfigurarProxy();
    ConfigurarTimeOut();
}

void TPixCDPSP::ConfigurarProxy()
{
    VerificarACBrPixCD();
    RegistrarLog("ConfigurarProxy", 3);
    const TACBrHttpProxy& p = PixCD_->Proxy();
    Http_.ProxyHost = p.Host;
    Http_.ProxyPort = p.Port;
    Http_.ProxyUser = p.User;
    Http_.ProxyPass = p.Pass;
}

void TPixCDPSP::ConfigurarTimeOut()
{
    VerificarACBrPixCD();
    RegistrarLog("ConfigurarTimeOut", 3);
    // Negative values are passed on as 0.
    Http_.Timeout = PixCD_->TimeOut > 0 ? PixCD_->TimeOut : 0;
}

// Adds to the header list instead of replacing it. TransmitirHttp therefore restores the saved
// list before each new send, or the header would pile up on redirects.
void TPixCDPSP::ConfigurarHeaders(const std::string& Method, const std::string& AURL)
{
    RegistrarLog("ConfigurarHeaders( " + Method + ", " + AURL + " )", 2);
    // "compress" is not offered: nothing here could decode it.
    Http_.Headers.push_back("Accept-Encoding: gzip, deflate");
}

void TPixCDPSP::ConfigurarAutenticacao(const std::string& Method, const std::string& EndPoint)
{
    RegistrarLog("ConfigurarAutenticacao( " + Method + ", " + EndPoint + " )", 2);
    // Goes first in the list. With an empty token no header is added at all.
    if (!fpToken.Get().empty()) Http_.Headers.insert(Http_.Headers.begin(), "Authorization:Bearer " + fpToken.Get());
}

// Empties the request side and the URL parameters. Proxy, timeout and SSL settings are left alone;
// they are set again on the way to each send.
void TPixCDPSP::LimparHTTP()
{
    RegistrarLog("LimparHTTP", 2);
    Http_.Headers.clear();
    Http_.Document.clear();
    Http_.MimeType.clear();
    URLPathParams.Clear();
    URLQueryParams.Clear();
    Http_.UserName.clear();
    Http_.Password.clear();
}

// First step of an endpoint call. Authentication comes before the cleaning, so nothing it leaves
// in Http_ gets into the real request. Path parameters, query and body must be added after this
// returns.
void TPixCDPSP::PrepararHTTP()
{
    VerificarACBrPixCD();
    RegistrarLog("PrepararHTTP", 2);
    VerificarAutenticacao();
    LimparHTTP();
}

// Returns whether the exchange itself worked, not whether the API accepted the request; for that,
// look at ResultCode. Both ResultCode and Resposta are what the last event handler left in them.
bool TPixCDPSP::AcessarEndPoint(const std::string& Method, const std::string& EndPoint, std::string& Resposta,
                                int& ResultCode)
{
    Resposta.clear();
    RegistrarLog("AcessarEndPoint( " + Method + ", " + EndPoint + " )", 1);
    // Done before the send because TransmitirHttp saves the header list for redirects, and the
    // token has to be in that copy.
    ConfigurarAutenticacao(Method, EndPoint);
    std::string url = CalcularURLEndPoint(Method, EndPoint);
    std::string method = Method;
    if (QuandoAcessarEndPoint) {
        const std::string oldUrl = url, oldMethod = method;
        QuandoAcessarEndPoint(EndPoint, url, method);
        if (url != oldUrl) RegistrarLog("  URL modificada: " + oldUrl + " -> " + url, 2);
        if (method != oldMethod) RegistrarLog("  Method modificado: " + oldMethod + " -> " + method, 2);
    }
    const bool ok = TransmitirHttp(method, url, Resposta, ResultCode);
    if (QuandoReceberRespostaEndPoint) {
        const int oldCode = ResultCode;
        QuandoReceberRespostaEndPoint(EndPoint, url, method, ResultCode, Resposta);
        if (oldCode != ResultCode)
            RegistrarLog("  ResultCode modificado: " + std::to_string(oldCode) + " -> " + std::to_string(ResultCode),
                         2);
    }
    RegistrarLog("  ResultCode:" + std::to_string(ResultCode), 1);
    RegistrarLog("  RespostaHttp: " + MascararLog(Resposta), 2);
    return ok;
}

// Joins base, endpoint path, path parameters and query with one slash at each seam: a base ending
// in "/v2/", endpoint "/loc" and parameter "7" end in "/v2/loc/7".
std::string TPixCDPSP::CalcularURLEndPoint(const std::string& Method, const std::string& EndPoint)
{
    RegistrarLog("CalcularURLEndPoint( " + Method + ", " + EndPoint + " )", 3);
    const std::string path = CaminhoDoEndPoint(Method, EndPoint);
    std::string base;
    VerificarACBrPixCD();
    ObterURLAmbiente(PixCD_->Ambiente, base);
    // Slashes at the end of the base are dropped because the endpoint path brings its own, as
    // "/loc" does.
    base = rtl::Trim(base);
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string url = base + path;
    // These two calls come before the parameters are read, so what they add to the path or query
    // lands in this URL.
    PrepararCaminhoURL(Method, EndPoint);
    PrepararConsultaURL(Method, EndPoint);
    for (size_t i = 0; i < URLPathParams.Count(); ++i) {
        // One segment each: a value can add neither segments nor dot segments to the path.
        std::string p = net::EncodePathSegment(URLPathParams[i]);
        while (!p.empty() && p.back() == '/') p.pop_back();
        while (!url.empty() && url.back() == '/') url.pop_back();
        url += "/" + p;
    }
    const std::string query = URLQueryParams.AsURL();
    if (!query.empty()) url += "?" + query;
    RegistrarLog("  " + url, 3);
    return url;
}

std::string TPixCDPSP::CaminhoDoEndPoint(const std::string&, const std::string& EndPoint)
{
    return rtl::Trim(EndPoint);
}

// Indexed by the enumerator's value, so the table must keep the order of TACBrPSPScope; a new
// scope needs its name at the same position.
std::string TPixCDPSP::NomeDoEscopo(TACBrPSPScope Escopo)
{
    static const char* const names[] = {
        "cob.write", "cob.read", "cobv.write",    "cobv.read",    "lotecobv.write",        "lotecobv.read",
        "pix.write", "pix.read", "webhook.write", "webhook.read", "payloadlocation.write", "payloadlocation.read"};
    return names[Escopo];
}

// One request without redirects. Method and URL are references so that a change made by the
// handler reaches TransmitirHttp, which resolves a redirect against the URL really used.
bool TPixCDPSP::EnviarUmaVez(std::string& Method, std::string& URL)
{
    ConfigurarHTTP();
    ConfigurarHeaders(Method, URL);
    if (QuandoTransmitirHttp) {
        const std::string oldUrl = URL, oldMethod = Method;
        // Called after the headers are complete and before they are logged, so the log shows what
        // the handler left in them.
        QuandoTransmitirHttp(URL, Method, Http_.Headers, Http_.Document);
        if (URL != oldUrl) RegistrarLog("  URL modificada: " + oldUrl + " -> " + URL, 2);
        if (Method != oldMethod) RegistrarLog("  Method modificado: " + oldMethod + " -> " + Method, 2);
    }
    // Building the masked copy costs work, so it is skipped unless NivelLog is at least 3.
    if (NivelAcima(2)) {
        std::vector<std::string> shown;
        // Headers that carry the token show their name only.
        static const char* const kCredenciais[] = {"Authorization:", "x-sandbox-token:"};
        for (const auto& h : Http_.Headers) {
            std::string linha = h;
            for (const char* nome : kCredenciais)
                if (rtl::StartsText(nome, h)) linha = h.substr(0, std::strlen(nome)) + " ***";
            shown.push_back(linha);
        }
        RegistrarLog("  Req.Headers:\r\n" + JoinLines(shown), 2);
        RegistrarLog("  Req.Body:\r\n" + MascararLog(Http_.Document), 2);
    }
    // Needs NivelLog 4 or more. In-memory material is logged as present but masked, whereas files
    // are logged by their path.
    if (PixCD_ && NivelAcima(3) && PixCD_->LogAtivo(4)) {
        const TSSLCredentials& s = Http_.SSL;
        if (!s.PFX.empty()) PixCD_->RegistrarLog("Http.Sock.SSL.PFX: ***", 4);
        if (!s.PrivateKey.empty()) PixCD_->RegistrarLog("Http.Sock.SSL.PrivateKey: ***", 4);
        if (!s.Certificate.empty()) PixCD_->RegistrarLog("Http.Sock.SSL.Certificate: ***", 4);
        if (!s.PrivateKeyFile.empty()) PixCD_->RegistrarLog("Http.Sock.SSL.PrivateKeyFile: " + s.PrivateKeyFile, 4);
        if (!s.CertificateFile.empty()) PixCD_->RegistrarLog("Http.Sock.SSL.CertificateFile: " + s.CertificateFile, 4);
    }
    const bool ok = Http_.HTTPMethod(Method, URL);
    RegistrarLog("  ResultCode: " + std::to_string(Http_.ResultCode) + " - " + Http_.ResultString, 1);
    if (NivelAcima(3)) {
        RegistrarLog("  Sock.LastError: " + Http_.LastError, 3);
        RegistrarLog("  Resp.Headers:\r\n" + JoinLines(Http_.ResponseHeaders), 3);
    }
    return ok;
}

// Sends the request, follows redirects within one origin, unpacks the body and gives the handler
// the last word on code and text.
bool TPixCDPSP::TransmitirHttp(const std::string& Method, const std::string& URL, std::string& Resposta,
                               int& ResultCode)
{
    VerificarACBrPixCD();
    RegistrarLog("TransmitirHttp( " + Method + ", " + URL + " )", 1);
    // Copied before the first send, because EnviarUmaVez adds headers and the handler may alter
    // the list. Each redirect starts from this copy.
    const std::vector<std::string> headers = Http_.Headers;
    // The body may carry a secret (a token request's): wiped once the exchange is over.
    struct WipedCopy {
        std::string value;
        ~WipedCopy() { Wipe(value); }
    } body{Http_.Document};
    const std::string mime = Http_.MimeType;
    std::string method = Method, url = URL;

    bool ok = EnviarUmaVez(method, url);
    int redirects = 0;
    // The count starts at 0 and is tested with <= 10, so up to eleven hops are followed; after
    // that the redirect answer itself is returned. A failed send ends the loop as well.
    while (ok && redirects <= 10 && IsRedirect(Http_.ResultCode)) {
        std::string location = HeaderValue(Http_.ResponseHeaders, "Location:");
        // Anything from the first ";" on is cut: "/loc/7;x=1" gives "/loc/7". With nothing left,
        // the redirect answer is kept as the result.
        location = rtl::Trim(location.substr(0, location.find(';')));
        if (location.empty()) break;
        const std::string target = ResolverURL(url, location);
        // Credentials (bearer token, a token request's secret) go only back to the same https
        // origin; any other target is not followed and the redirect answer is returned.
        if (!rtl::StartsText("https://", target) || OrigemURL(target) != OrigemURL(url)) {
            RegistrarLog("  Redirect recusado: " + target, 1);
            break;
        }
        ++redirects;
        RegistrarLog("  Redirect: " + std::to_string(redirects), 2);
        // Read before Http_.Clear(), since the choice of method below depends on the code of the
        // answer being dropped.
        const int code = Http_.ResultCode;
        Http_.Clear();
        Http_.Headers = headers;
        Http_.Document = body.value;
        Http_.MimeType = mime;
        // A 303 turns any method into GET, while 301 and 302 do so for POST alone. A 307 repeats
        // the same method and body, as does a PUT or PATCH answered with 302.
        if (code == 303 || ((code == 301 || code == 302) && rtl::SameText(method, "POST"))) {
            // Now a GET: the old body does not go with it.
            method = "GET";
            Http_.Document.clear();
            Http_.MimeType.clear();
        }
        url = target;
        ok = EnviarUmaVez(method, url);
    }

    // Compared in lower case and by substring, so "GZIP" or a list of encodings is recognised too.
    const std::string encoding = rtl::LowerCase(HeaderValue(Http_.ResponseHeaders, "Content-Encoding:"));
    if (encoding.find("gzip") != std::string::npos || encoding.find("compress") != std::string::npos ||
        encoding.find("deflate") != std::string::npos) {
        RegistrarLog("    Decompress Content", 2);
        try {
            // The limit applies to the unpacked size, so a small body that expands hugely is
            // refused instead of filling memory.
            Resposta = Descompactar(Http_.OutputStream, Http_.MaxResponseBytes);
        } catch (const EACBrPixException& e) {
            // A damaged or oversized body is no answer: the caller sees a failed send.
            Http_.ResultCode = 0;
            // The code is now 0, which matches no expected status, so Executar goes to its error
            // path; the message in LastError can then become the problem's title.
            Http_.ResultString.clear();
            Http_.LastError = e.what();
            RegistrarLog(std::string("  ") + e.what(), 1);
            Resposta.clear();
            ok = false;
        }
    } else Resposta = Http_.OutputStream;
    RegistrarLog("Resp.Body:\r\n" + MascararLog(Resposta), 2);
    ResultCode = Http_.ResultCode;
    if (QuandoReceberRespostaHttp) {
        const int oldCode = ResultCode;
        QuandoReceberRespostaHttp(url, method, Http_.ResponseHeaders, ResultCode, Resposta);
        if (oldCode != ResultCode)
            RegistrarLog("  ResultCode modificado: " + std::to_string(oldCode) + " -> " + std::to_string(ResultCode),
                         2);
    }
    return ok;
}

// Fills Problema from a refused answer. A readable problem document with a detail is kept as sent;
// otherwise the gaps are filled from the HTTP answer. A 503 with an HTML body gets status 503 and
// the page text as detail.
void TPixCDPSP::TratarRetornoComErro(int ResultCode, const std::string& Resposta, TACBrPIXProblema& Problema)
{
    RegistrarLog("TratarRetornoComErro( " + std::to_string(ResultCode) + " )", 2);
    // The server no longer accepts the token, so the next PrepararHTTP obtains a new one. This
    // call is not repeated.
    if (ResultCode == 401) fpAutenticado = false;
    Problema.Clear();
    const std::string body = rtl::Trim(Resposta);
    bool recusado = false;
    if (!body.empty()) {
        try {
            Problema.SetAsJSON(body);
        } catch (const EACBrPixException& e) {
            Problema.Clear(); // not a problem document: the raw body goes to detail below
            // Too deep to be read at all: the refusal says why.
            recusado = rtl::JsonProfundoDemais(body);
            if (recusado) Problema.detail = e.what();
        }
    }
    // recusado is tested on its own because detail is already filled in that case, yet status and
    // title are still missing.
    if (Problema.detail.empty() || body.empty() || recusado) {
        // The code passed in wins over Http_.ResultCode, since a handler may have changed it.
        if (Problema.status == 0) Problema.status = ResultCode;
        PreencherProblemaHttp(Problema);
        if (Problema.detail.empty()) Problema.detail = RespostaComoUtf8(Resposta);
    }
}

// Fills gaps and overwrites nothing. The title falls back to the transport error when the server
// gave no status text, as when the connection failed.
void TPixCDPSP::PreencherProblemaHttp(TACBrPIXProblema& Problema)
{
    if (Problema.status == 0) Problema.status = Http_.ResultCode;
    if (Problema.title.empty()) Problema.title = Http_.ResultString;
    if (Problema.title.empty() && !Http_.LastError.empty()) Problema.title = Http_.LastError;
}

void TPixCDPSP::Clear()
{
    LimparHTTP();
    epLoc_->Clear();
}

// Marks the session as authenticated without obtaining a token; with fpToken empty, no
// Authorization header is sent.
void TPixCDPSP::Autenticar() { fpAutenticado = true; }

void TPixCDPSP::VerificarValidadeToken()
{
    // A validity of 0 means no expiry is known, so the token is not renewed by date.
    if (fpValidadeToken != 0 && rtl::Now() > fpValidadeToken) {
        RegistrarLog("RenovarToken", 2);
        RenovarToken();
    }
}

void TPixCDPSP::RenovarToken()
{
    Autenticar();
    if (OnDepoisAutenticar) OnDepoisAutenticar(fpToken.Get(), fpValidadeToken);
}

// Gives OnAntesAutenticar the chance to supply a stored token and authenticates otherwise. Does
// nothing beyond the expiry check while the session is still authenticated.
void TPixCDPSP::VerificarAutenticacao()
{
    bool manual = false;
    if (!fpAutenticado && OnAntesAutenticar) {
        std::string token;
        rtl::TDateTime validade = 0;
        OnAntesAutenticar(token, validade);
        // Both values are needed: a token without a validity, or the reverse, is ignored and the
        // normal authentication runs.
        if (!token.empty() && validade != 0) {
            fpToken.Set(token);
            // The value now lives in fpToken, so the local copy is erased from memory.
            Wipe(token);
            fpValidadeToken = validade;
            fpAutenticado = true;
            manual = true;
            RegistrarLog("Efetuada autenticação manual - Validade: " + rtl::DateTimeToStr(validade), 1);
        }
    }
    if (!fpAutenticado && !manual) {
        RegistrarLog("Autenticar", 2);
        Autenticar();
        if (OnDepoisAutenticar) OnDepoisAutenticar(fpToken.Get(), fpValidadeToken);
    }
    // Also covers a token just supplied by the handler: if its validity has already passed, it is
    // renewed before the request goes out.
    VerificarValidadeToken();
}

// ---- Endpoints

TACBrPixEndPoint::TACBrPixEndPoint(TPixCDPSP* AOwner) : fPSP(AOwner)
{
    if (!AOwner) throw EACBrPixException(kSemComponente);
}

// Call after PrepararHTTP, which would empty the document. PrepararCorpo sees the body before it
// is stored, so the PSP can adapt it.
void TACBrPixEndPoint::EscreverCorpo(const std::string& Method, std::string Body)
{
    fPSP->PrepararCorpo(Method, EndPoint, Body);
    // JSON goes out as UTF-8, as the API defines it.
    fPSP->Http().Document = Body;
    fPSP->Http().MimeType = "application/json";
}

// Judges success by the status code alone, as left by the handlers. Ler parses the answer and runs
// only on the expected code, 201 for a creation and 200 for a query; any other code becomes a
// Problema.
bool TACBrPixEndPoint::Executar(const std::string& Method, int StatusEsperado,
                                const std::function<void(const std::string&)>& Ler)
{
    std::string resposta;
    int code = 0;
    fPSP->AcessarEndPoint(Method, EndPoint, resposta, code);
    if (code == StatusEsperado) {
        try {
            Ler(resposta);
            return true;
        } catch (const EACBrPixException& e) {
            // An answer that cannot be read is a refusal with a clear reason, not an empty success.
            Problema.Clear();
            Problema.status = code;
            Problema.title = "Resposta inválida do PSP";
            Problema.detail = e.what();
            // Marked 0, so it is logged from NivelLog 1 up.
            fPSP->RegistrarLog(std::string("  ") + e.what(), 0);
            return false;
        }
    }
    fPSP->TratarRetornoComErro(code, resposta, Problema);
    return false;
}

// The base class is built first and raises on a null owner, so AOwner is known to be set when the
// members below use it.
TACBrPixEndPointLoc::TACBrPixEndPointLoc(TPixCDPSP* AOwner)
    : TACBrPixEndPoint(AOwner), LocSolicitada(AOwner->IsBacen()), LocCompleta(AOwner->IsBacen())
{
    EndPoint = "/loc";
}

void TACBrPixEndPointLoc::Clear()
{
    // Clears the request as well as the answer, so LocSolicitada has to be filled again before
    // another CriarLocation.
    TACBrPixEndPoint::Clear();
    LocSolicitada.Clear();
    LocCompleta.Clear();
    CopiaECola.clear();
}

// Posts LocSolicitada and reads the created location into LocCompleta, with the QR code text in
// CopiaECola when the receiver is known.
bool TACBrPixEndPointLoc::CriarLocation(const std::string& TxId)
{
    fPSP->RegistrarLog("CriarLocation( " + TxId + " )", 1);
    // Turned into text now because the Clear() below also empties LocSolicitada.
    std::string body = rtl::Trim(LocSolicitada.AsJSON());
    std::string inner = body;
    // Detects a request with nothing filled in: "{}" without its braces is blank, and the default
    // body, a charge of type "cob", is sent instead.
    std::erase_if(inner, [](char c) { return c == '{' || c == '}'; });
    if (rtl::Trim(inner).empty()) body = "{\"tipoCob\" : \"cob\"}";
    fPSP->PrepararHTTP();
    EscreverCorpo("POST", body);
    Clear();
    return Executar("POST", 201, [&](const std::string& resposta) {
        LocCompleta.SetAsJSON(resposta);
        TPixCDLoc* pixcd = fPSP->ACBrPixCD();
        // Name and city are checked first because GerarQRCodeDinamico raises without them. A
        // receiver that is not set up just leaves CopiaECola empty.
        if (CopiaECola.empty() && pixcd && !LocCompleta.location.empty() && !pixcd->Recebedor().Nome().empty() &&
            !pixcd->Recebedor().Cidade().empty()) {
            // The location already exists at the PSP by now, so a QR code that cannot be built
            // must not make the creation look failed.
            try {
                CopiaECola = pixcd->GerarQRCodeDinamico(LocCompleta.location);
            } catch (const std::exception&) {
                CopiaECola.clear();
            }
        }
    });
}

bool TACBrPixEndPointLoc::ConsultarLocation(const std::string& idLocation)
{
    // Without an id the path would be just "/loc", so nothing is sent. Problema is not touched in
    // this case.
    if (idLocation.empty()) return false;
    fPSP->RegistrarLog("ConsultarLocation( " + idLocation + " )", 1);
    Clear();
    fPSP->PrepararHTTP();
    // Added after PrepararHTTP, which empties the list. The id "7" makes the path "/loc/7".
    fPSP->URLPathParams.Add(idLocation);
    return Executar("GET", 200, [&](const std::string& resposta) { LocCompleta.SetAsJSON(resposta); });
}

// ---- Certificate PSP

void TACBrPSPCertificate::SetArquivoCertificado(const std::string& v)
{
    // File and in-memory content exclude each other: setting one drops the other, so the latest
    // call decides which is used. The same holds for the key and the PFX below.
    ArquivoCertificado_ = rtl::Trim(v);
    Certificado_.Set({});
}

void TACBrPSPCertificate::SetArquivoChavePrivada(const std::string& v)
{
    ArquivoChavePrivada_ = rtl::Trim(v);
    ChavePrivada_.Set({});
}

void TACBrPSPCertificate::SetArquivoPFX(const std::string& v)
{
    ArquivoPFX_ = rtl::Trim(v);
    PFX_.Set({});
}

void TACBrPSPCertificate::SetCertificado(const std::string& v)
{
    // Stored as given; ConfigurarHeaders parses it at send time, so unreadable data shows up at
    // the first request and not here.
    Certificado_.Set(v);
    ArquivoCertificado_.clear();
}

void TACBrPSPCertificate::SetChavePrivada(const std::string& v)
{
    ChavePrivada_.Set(v);
    ArquivoChavePrivada_.clear();
}

void TACBrPSPCertificate::SetPFX(const std::string& v)
{
    PFX_.Set(v);
    ArquivoPFX_.clear();
}

// True when either source is set, content or file. The method and URL are ignored here.
bool TACBrPSPCertificate::UsarPFX(const std::string&, const std::string&)
{
    return !PFX_.Get().empty() || !ArquivoPFX_.empty();
}

bool TACBrPSPCertificate::UsarCertificado(const std::string&, const std::string&)
{
    return !Certificado_.Get().empty() || !ArquivoCertificado_.empty();
}

bool TACBrPSPCertificate::UsarChavePrivada(const std::string&, const std::string&)
{
    return !ChavePrivada_.Get().empty() || !ArquivoChavePrivada_.empty();
}

// Chooses the client certificate for each send. A PFX takes precedence and ends the choice, since
// it brings both certificate and key; otherwise the two are set independently, each preferring
// content over file.
void TACBrPSPCertificate::ConfigurarHeaders(const std::string& Method, const std::string& AURL)
{
    TPixCDPSP::ConfigurarHeaders(Method, AURL);
    // Each send decides afresh what it presents; nothing carries over from the last one.
    TSSLCredentials& ssl = Http().SSL;
    ssl.Clear();
    try {
        if (UsarPFX(Method, AURL)) {
            if (!PFX_.Get().empty()) ssl.PFX = PFX_.Get();
            else ssl.PFXFile = ArquivoPFX_;
            // SenhaPFX_ also serves a separate private key further down. With key content it is
            // used here to decrypt; with a key file it is handed on as KeyPassword.
            ssl.KeyPassword = SenhaPFX_.Get();
            return;
        }
        if (UsarCertificado(Method, AURL)) {
            // Parsed by OpenSSL: PEM or DER, a whole chain kept in order.
            if (!Certificado_.Get().empty()) ssl.Certificate = CertificadosParaPEM(Certificado_.Get());
            else ssl.CertificateFile = ArquivoCertificado_;
        }
        if (UsarChavePrivada(Method, AURL)) {
            if (!ChavePrivada_.Get().empty())
                ssl.PrivateKey = ChavePrivadaParaPEM(ChavePrivada_.Get(), SenhaPFX_.Get());
            else {
                ssl.PrivateKeyFile = ArquivoChavePrivada_;
                ssl.KeyPassword = SenhaPFX_.Get();
            }
        }
    } catch (const EACBrPixException& e) {
        // Drops whatever was set before the failure, such as a certificate whose key could not be
        // read, so no half-filled credentials stay behind.
        ssl.Clear();
        DispararExcecao(e);
    }
}

} // namespace pix
