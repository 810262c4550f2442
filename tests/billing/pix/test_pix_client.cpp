/*
 * Checks the PIX client from the text of its payment codes up to its HTTP behaviour, logging and
 * time-outs. Rules with many variants sit in tables that a loop runs, usually building new objects
 * per row so that no state carries over. Tests that send requests queue answers on a fake
 * transport, or give it a handler, make the call, and then inspect what was sent. The shared
 * fixture swaps in that transport and restores hosts, settings and clock afterwards; plain tests
 * that change the clock must restore it themselves.
 */
#include "billing/pix/brcode.h"
#include "billing/pix/pixcdloc.h"
#include "billing/pix/pixcdpspitau.h"
#include "pix_fixture.h"
#include "rtl/cp1252.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>
#include <qrencode.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace pix;
using namespace pixtest;

namespace {

// A PSP whose API lives at a fixed base and whose token is made up.
class BasePSP : public TPixCDPSP {
public:
    std::string base = "https://psp.test/api/";
    // Numbers the made-up tokens: the first login gives "T1", the second "T2".
    int autenticacoes = 0;
    void ObterURLAmbiente(TACBrPixCDAmbienteLoc, std::string& url) override { url = base; }
    // Marks itself authenticated without sending anything, so a scripted transport needs answers
    // only for the requests under test.
    void Autenticar() override
    {
        ++autenticacoes;
        fpToken.Set("T" + std::to_string(autenticacoes));
        fpAutenticado = true;
    }
};

// The order of members matters: psp is destroyed first and so detaches from a component that is
// still alive. Name and city are filled in because code generation refuses to work without them.
struct Linked {
    TPixCDLoc pix;
    BasePSP psp;
    Linked()
    {
        pix.SetPSP(&psp);
        pix.Recebedor().SetNome("Fulano de Tal");
        pix.Recebedor().SetCidade("BRASILIA");
    }
};

rtl::Currency Money(double v) { return rtl::Currency::fromDouble(v); }

// windowBits picks the wrapper as zlib defines it: 31 (15 + 16) writes gzip, 15 writes a zlib
// header, and -15 writes bare deflate data with no header.
std::string Compress(const std::string& data, int windowBits)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The buffer holds at least deflateBound bytes, which is what lets the single Z_FINISH call
    // below write the whole stream.
    std::string out(deflateBound(&zs, data.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// minizip writes to a path, so the archive takes a detour through a temporary file named after the
// process, which keeps parallel test processes apart.
std::string ZipOf(const std::string& name, const std::string& data)
{
    const auto path = std::filesystem::temp_directory_path() / ("pix_zip_" + std::to_string(::getpid()) + ".zip");
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zf);
    // The archive's central directory is written on closing, so the file can be read back only
    // after this.
    zipClose(zf, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    return bytes;
}

} // namespace

// ---- BR Code

TEST(PixBrCode, CrcMatchesTheCatalogueCheckValue) { EXPECT_EQ(Crc16CcittFalse("123456789"), 0x29B1); }

// Each field is a two-digit id, a two-digit length and the value: "5913Fulano de Tal" is field 59
// with 13 characters. Field 26 has length 58, from 18 characters of "0014br.gov.bcb.pix" and 40 of
// "0136" plus the key. With no amount given, field 54 is absent, and a missing txid is written as
// "***".
TEST(PixBrCode, StaticCodeMatchesThePublishedExample)
{
    Linked l;
    EXPECT_EQ(l.pix.GerarQRCodeEstatico("123e4567-e12b-12d1-a456-426655440000", {}),
              "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802BR"
              "5913Fulano de Tal6008BRASILIA62070503***63041D3D");
}

// Compared with the static code, "010212" appears near the start and the location takes the key's
// place. The location has 16 + 32 = 48 characters, hence "2548", and the account field has 18 + 4
// + 48 = 70.
TEST(PixBrCode, DynamicCodeCarriesTheLocationAndAValidCrc)
{
    Linked l;
    const std::string code = l.pix.GerarQRCodeDinamico("pix.example.com/8b3da2f39a4140d1a91abd93113bd441");
    const std::string body = "00020101021226700014br.gov.bcb.pix2548pix.example.com/8b3da2f39a4140d1a91abd93113bd441"
                             "5204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***6304";
    // Stops here on a mismatch, since the checksum comparison below makes sense only if the code
    // really begins with this body.
    ASSERT_EQ(code.substr(0, body.size()), body);
    // Bit by bit, independent of the table the code uses.
    uint16_t crc = 0xFFFF;
    // The checksum also covers "6304", the id and length of its own field, which is why body ends
    // with those four characters.
    for (unsigned char c : body) {
        crc ^= static_cast<uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    // Four upper-case digits, zero-padded, plus the terminator.
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", crc);
    EXPECT_EQ(code.substr(body.size()), hex);
}

TEST(PixBrCode, OptionalFieldsAndLimits)
{
    Linked l;
    l.pix.Recebedor().SetCEP("01310-100");
    // The expected pieces carry their own lengths: the phone key has 14 characters with its plus
    // sign, the amount is written as "10.50" with 5, and the postal code loses its hyphen to
    // become 8 digits.
    const std::string s = l.pix.GerarQRCodeEstatico("+5561999999999", Money(10.5), "Pedido 12", "TX1");
    EXPECT_NE(s.find("0114+5561999999999"), std::string::npos);
    EXPECT_NE(s.find("0209Pedido 12"), std::string::npos);
    EXPECT_NE(s.find("540510.50"), std::string::npos);
    EXPECT_NE(s.find("610801310100"), std::string::npos);
    EXPECT_NE(s.find("62070503TX1"), std::string::npos);
    // Dynamic: amount and txid only when given; a scheme in the location is not part of the code.
    const std::string d = l.pix.GerarQRCodeDinamico("https://pix.example.com/x", "ABC", Money(1));
    EXPECT_NE(d.find("2517pix.example.com/x"), std::string::npos);
    EXPECT_NE(d.find("54041.00"), std::string::npos);
    EXPECT_NE(d.find("62070503ABC"), std::string::npos);
    // The account field never passes 99 characters: long information is cut.
    const std::string longInfo(120, 'i');
    // The domain part takes 18 characters, the key 4 + 18 = 22 and the information's own header 4.
    // That makes 44, so 55 of the 120 characters fit under the limit of 99.
    const std::string cut = l.pix.GerarQRCodeEstatico("fulano@example.com", {}, longInfo);
    EXPECT_NE(cut.find("2699"), std::string::npos);
}

TEST(PixBrCode, MissingReceiverDataAndKeyAreReportedTogether)
{
    // No receiver data and no PSP are set, so several checks fail in the same call and their
    // messages must arrive in one exception, each ending in a newline.
    TPixCDLoc pix;
    try {
        pix.GerarQRCodeEstatico("abc", {});
        FAIL();
    } catch (const EACBrPixException& e) {
        EXPECT_STREQ(e.what(),
                     "Nome do Recebedor não informado\nCidade do Recebedor não informada\nChave Pix inválida\n");
    }
    EXPECT_THROW(pix.GerarQRCodeDinamico("x"), EACBrPixException);
    try {
        // This overload is given no key and needs the PSP for it. With none attached, that is the
        // only complaint, ahead of the receiver checks.
        pix.GerarQRCodeEstatico(Money(1));
        FAIL();
    } catch (const EACBrPixException& e) {
        EXPECT_STREQ(e.what(), "Componente ACBrPSP não atribuido");
    }
}

// Needs the zbarimg program on the path. An independent decoder shows that the text survives being
// drawn and scanned, not only that the string has the right form.
TEST(PixBrCode, QrImageReadsBackWithZbar)
{
    Linked l;
    const std::string codes[] = {
        l.pix.GerarQRCodeEstatico("123e4567-e12b-12d1-a456-426655440000", Money(123.45), "", "PED1"),
        l.pix.GerarQRCodeDinamico("pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca25")};
    for (const auto& code : codes) {
        // Version 0 lets libqrencode choose the smallest symbol that fits, and the last argument
        // keeps letter case, which the comparison at the end depends on.
        QRcode* qr = QRcode_encodeString(code.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
        ASSERT_NE(qr, nullptr);
        // The margin is the four-module quiet zone that scanners expect. A symbol 41 modules wide
        // gives an image of (41 + 8) * 4 = 196 pixels a side.
        const int scale = 4, margin = 4, side = (qr->width + 2 * margin) * scale;
        std::string pixels(static_cast<size_t>(side * side), '\xFF');
        // libqrencode keeps one byte per module, with bit 0 set for a dark one. Each dark module
        // becomes a 4 by 4 black square on the white image, shifted by the margin.
        for (int y = 0; y < qr->width; ++y)
            for (int x = 0; x < qr->width; ++x)
                if (qr->data[y * qr->width + x] & 1)
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            pixels[static_cast<size_t>(((y + margin) * scale + dy) * side + (x + margin) * scale +
                                                       dx)] = 0;
        QRcode_free(qr);
        const auto path = std::filesystem::temp_directory_path() / ("pix_qr_" + std::to_string(::getpid()) + ".pgm");
        {
            // The inner block closes the file, so all pixels are on disk before zbarimg opens it.
            std::ofstream out(path, std::ios::binary);
            out << "P5\n" << side << " " << side << "\n255\n" << pixels;
        }
        FILE* p = popen(("zbarimg --raw -q " + path.string()).c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string read;
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) read.append(buf, n);
        pclose(p);
        std::filesystem::remove(path);
        while (!read.empty() && (read.back() == '\n' || read.back() == '\r')) read.pop_back();
        // zbarimg ends its output with a newline, stripped above because the code itself has none.
        EXPECT_EQ(read, code);
    }
}

// ---- Receiver, key and merchant category rules

TEST(PixReceiver, TextRules)
{
    // Accents are dropped, while a tab or a character with no plain equivalent, such as the euro
    // sign, becomes a space. Outer blanks are trimmed before the cut to 25 characters, so the
    // leading blanks of the first name don't use up any of them.
    TACBrPixRecebedor r;
    struct Case {
        const char* nome;
        const char* esperado;
    } nomes[] = {
        {"   José da Conceição Açougues Irmãos Ltda  ", "Jose da Conceicao Acougue"},
        {"Ana\tMaria", "Ana Maria"},
        {"Zoë €uro", "Zoe  uro"},
    };
    for (const auto& c : nomes) {
        r.SetNome(c.nome);
        EXPECT_EQ(r.Nome(), c.esperado) << c.nome;
    }
    // The city follows the same rules with a limit of 15 characters, counted after the accents are
    // gone.
    r.SetCidade("  São João del-Rei do Sul ");
    EXPECT_EQ(r.Cidade(), "Sao Joao del-Re");
    r.SetCEP("01.310-100");
    EXPECT_EQ(r.CEP(), "01310100");
}

// "EX" is accepted besides the state codes, and so is an empty value. Lower-case " rj " is refused
// rather than converted.
TEST(PixReceiver, StateTable)
{
    struct Case {
        const char* uf;
        bool ok;
    } cases[] = {{"SP", true}, {"EX", true}, {"", true}, {" rj ", false}, {"XX", false}, {"S", false}};
    for (const auto& c : cases) {
        TACBrPixRecebedor r;
        if (c.ok) EXPECT_NO_THROW(r.SetUF(c.uf)) << c.uf;
        else {
            try {
                r.SetUF(c.uf);
                ADD_FAILURE() << c.uf;
            } catch (const EACBrPixException& e) {
                // The message quotes the trimmed value, so " rj " is reported as "rj".
                EXPECT_EQ(std::string(e.what()), "UF inválido: " + std::string(rtl::Trim(c.uf)));
            }
        }
    }
    TACBrPixRecebedor r, copy;
    r.SetUF("MG");
    r.SetNome("X");
    // Clear empties the name but keeps the state, and Assign does not carry the state over to the
    // copy. Both are fixed here as current behaviour that callers may notice.
    r.Clear();
    EXPECT_EQ(r.UF(), "MG");
    EXPECT_EQ(r.Nome(), "");
    copy.Assign(r);
    EXPECT_EQ(copy.UF(), "");
}

// Tests both edges of the range: 100 and 9999 pass, 99 and 10000 fail. Zero is accepted although
// it lies outside the range.
TEST(PixReceiver, MerchantCategoryTable)
{
    struct Case {
        int mcc;
        bool ok;
    } cases[] = {{0, true}, {100, true}, {9999, true}, {99, false}, {10000, false}, {-1, false}};
    for (const auto& c : cases) {
        TACBrPixRecebedor r;
        if (c.ok) EXPECT_NO_THROW(r.SetCodCategoriaComerciante(c.mcc));
        else EXPECT_THROW(r.SetCodCategoriaComerciante(c.mcc), EACBrPixException) << c.mcc;
    }
    TACBrPixRecebedor r;
    try {
        // Needs no failure marker for a missing exception, because the table above has already
        // required 99 to throw.
        r.SetCodCategoriaComerciante(99);
    } catch (const EACBrPixException& e) {
        EXPECT_STREQ(e.what(), "MCC fora da Faixa, 0100-9999");
    }
}

// The valid and invalid neighbours differ in one detail: a wrong last check digit for CPF and
// CNPJ, one digit too few for the phone. The CPF of eleven ones satisfies the check-digit
// arithmetic and must be refused separately. The bad random key still has 36 characters but lacks
// its first hyphen, so checking length alone would let it through.
TEST(PixKey, KeyTypeTable)
{
    struct Case {
        const char* chave;
        TACBrPIXTipoChave tipo; // tchNenhuma: rejected
    } cases[] = {
        {"52998224725", tchCPF},
        {"52998224724", tchNenhuma},
        {"11111111111", tchNenhuma},
        {"11222333000181", tchCNPJ},
        {"11222333000182", tchNenhuma},
        {"+5561999999999", tchCelular},
        {"+556199999999", tchNenhuma},
        {"fulano@example.com.br", tchEmail},
        {"fulano@@example.com", tchNenhuma},
        {"123e4567-e12b-12d1-a456-426655440000", tchAleatoria},
        {"123e4567e12b-12d1-a456-4266554400000", tchNenhuma},
        {"abc", tchNenhuma},
    };
    for (const auto& c : cases) {
        BasePSP psp;
        if (c.tipo == tchNenhuma) {
            try {
                psp.SetChavePIX(c.chave);
                ADD_FAILURE() << c.chave;
            } catch (const EACBrPixException& e) {
                // The error repeats the key exactly as given.
                EXPECT_EQ(std::string(e.what()), std::string("Chave Inválida: ") + c.chave);
            }
        } else {
            psp.SetChavePIX(c.chave);
            // The type is never passed in; it is worked out from the key's text when the key is
            // set.
            EXPECT_EQ(psp.TipoChave(), c.tipo) << c.chave;
            EXPECT_EQ(psp.ChavePIX(), c.chave);
        }
    }
}

// ---- Component and PSP links

TEST(PixLinks, EachSideClearsTheOtherWhenFreed)
{
    std::vector<std::string> log;
    auto pix = std::make_unique<TPixCDLoc>();
    // The handler refers to log, which is declared before the component and so outlives it,
    // including any lines written during destruction.
    pix->QuandoGravarLog = [&](const std::string& l, bool&) { log.push_back(l); };
    auto psp = std::make_unique<BasePSP>();
    // Set before linking, because the log line written on attachment quotes the name.
    psp->Name = "PSP1";
    pix->SetPSP(psp.get());
    EXPECT_EQ(psp->ACBrPixCD(), pix.get());
    // Destroying the PSP has to reset the component's pointer to it, or the component would be
    // left holding a dangling one.
    psp.reset();
    EXPECT_EQ(pix->PSP(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"Atribuindo PSP: TPixCDPSP, Nome: PSP1",
                                             "Removendo PSP: TPixCDPSP, Nome: PSP1"}));

    psp = std::make_unique<BasePSP>();
    // Linking from the PSP's side must have the same effect as SetPSP, and this time the component
    // goes first.
    psp->SetACBrPixCD(pix.get());
    EXPECT_EQ(pix->PSP(), psp.get());
    pix.reset();
    EXPECT_EQ(psp->ACBrPixCD(), nullptr);
}

// ---- URL composition

TEST(PixPsp, UrlCompositionTable)
{
    struct Case {
        const char* base;
        const char* endpoint;
        // Each entry is encoded as one segment, so the slash in "a b/" becomes %2F and ".."
        // becomes %2E%2E. A parameter can therefore neither add a path level nor climb out of the
        // base.
        std::vector<std::string> path;
        // May start with a question mark, which is not doubled. Text that is already encoded stays
        // as it is: %C3%A9 is not turned into %25C3%25A9, while a bare space becomes %20.
        const char* query;
        const char* url;
    } cases[] = {
        {"https://psp.test/api/", "/loc", {"123"}, "", "https://psp.test/api/loc/123"},
        {" https://psp.test/api// ", " /loc ", {}, "", "https://psp.test/api/loc"},
        {"https://psp.test/api", "/cob", {"a b/", "x"}, "", "https://psp.test/api/cob/a%20b%2F/x"},
        {"https://psp.test/api", "/cob/", {"7"}, "", "https://psp.test/api/cob/7"},
        {"https://psp.test/api", "/loc", {".."}, "", "https://psp.test/api/loc/%2E%2E"},
        {"https://psp.test/api",
         "/cob",
         {},
         "inicio=2024-01-01&fim=2024-02-01",
         "https://psp.test/api/cob?inicio=2024-01-01&fim=2024-02-01"},
        {"https://psp.test/api", "/cob", {"1"}, "?a=1 2&b=%C3%A9", "https://psp.test/api/cob/1?a=1%202&b=%C3%A9"},
    };
    for (const auto& c : cases) {
        // A new PSP per row, because path and query parameters pile up on the object.
        Linked l;
        l.psp.base = c.base;
        for (const auto& p : c.path) l.psp.URLPathParams.Add(p);
        l.psp.URLQueryParams.SetAsURL(c.query);
        EXPECT_EQ(l.psp.CalcularURLEndPoint("GET", c.endpoint), c.url) << c.base << c.endpoint;
    }
}

TEST(PixPsp, QueryParamsSkipNamelessLines)
{
    TACBrQueryParams q;
    q.Add("a=1");
    q.Add("=x");
    // Only the first equals sign separates name from value, so the value is "d&e" and its
    // ampersand must be encoded to avoid starting another parameter.
    q.Add("c=d&e");
    EXPECT_EQ(q.AsURL(), "a=1&c=d%26e");
    // Setting from a URL replaces the earlier entries instead of adding to them.
    q.SetAsURL("");
    EXPECT_EQ(q.AsURL(), "");
}

// ---- Redirects

class PixRedirect : public PixTest {};

// A redirect is followed only within the same scheme, host and port, with 443 counting as the
// default for https. A POST answered with 301 or 302, or a PUT answered with 303, goes on as a GET
// without body; 307 keeps method and body, and 308 is handed back. Relative targets resolve
// against /api/loc, so "outro/x" lands under /api/ and "../v3/loc" under /v3/. Anything from a
// semicolon on in the Location is dropped.
TEST_F(PixRedirect, RedirectTable)
{
    struct Case {
        const char* name;
        int status;
        const char* location;
        const char* method;
        bool followed;
        const char* nextUrl;
        const char* nextMethod;
        bool keepsBody;
    } cases[] = {
        {"301 POST", 301, "https://psp.test/api/novo", "POST", true, "https://psp.test/api/novo", "GET", false},
        {"302 POST", 302, "https://psp.test/api/novo", "POST", true, "https://psp.test/api/novo", "GET", false},
        {"302 PUT", 302, "https://psp.test/api/novo", "PUT", true, "https://psp.test/api/novo", "PUT", true},
        {"303 PUT", 303, "https://psp.test/api/novo; x=1", "PUT", true, "https://psp.test/api/novo", "GET", false},
        {"307 POST", 307, "https://psp.test/api/novo", "POST", true, "https://psp.test/api/novo", "POST", true},
        {"308", 308, "https://psp.test/api/novo", "POST", false, "", "", false},
        {"relative", 302, "outro/x?y=1", "GET", true, "https://psp.test/api/outro/x?y=1", "GET", true},
        {"dot segments", 302, "../v3/loc", "GET", true, "https://psp.test/v3/loc", "GET", true},
        {"root-relative", 302, "/x/y", "GET", true, "https://psp.test/x/y", "GET", true},
        {"www. is a path", 302, "www.psp.test/z", "GET", true, "https://psp.test/api/www.psp.test/z", "GET", true},
        {"// same host", 302, "//psp.test/w", "GET", true, "https://psp.test/w", "GET", true},
        {"// other host", 302, "//evil.test/w", "GET", false, "", "", false},
        {"absolute explicit port", 302, "HTTPS://PSP.test:443/k", "GET", true, "HTTPS://PSP.test:443/k", "GET", true},
        {"cross-origin", 302, "https://evil.test/api/loc", "POST", false, "", "", false},
        {"other port", 307, "https://psp.test:8443/api/loc", "POST", false, "", "", false},
        {"https to http", 307, "http://psp.test/api/loc", "POST", false, "", "", false},
        {"ftp", 302, "ftp://psp.test/api/loc", "GET", false, "", "", false},
        {"no Location", 302, "", "GET", false, "", "", false},
    };
    for (const auto& c : cases) {
        // The fake transport is shared by all rows, so its record of sent requests must start
        // empty for the counts below.
        fake->sent.clear();
        Linked l;
        l.psp.Http().SetTransport(fake);
        std::vector<std::string> headers = {"Authorization:Bearer SECRET"};
        fake->script.push_back({c.status, "first", {std::string("Location: ") + c.location}, "Moved"});
        fake->script.push_back({200, "second"});
        l.psp.Http().Headers = headers;
        l.psp.Http().Document = "{\"a\":1}";
        l.psp.Http().MimeType = "application/json";
        std::string resp;
        int code = 0;
        // A redirect that is not followed still counts as a completed exchange: the call returns
        // true and hands the 3xx status and its body to the caller.
        EXPECT_TRUE(l.psp.TransmitirHttp(c.method, "https://psp.test/api/loc", resp, code)) << c.name;
        if (!c.followed) {
            EXPECT_EQ(fake->sent.size(), 1u) << c.name;
            EXPECT_EQ(code, c.status) << c.name;
            EXPECT_EQ(resp, "first") << c.name;
            // The second answer was never fetched here; left in the queue, it would answer the
            // next row's first request.
            fake->script.clear();
            continue;
        }
        // Must stop the test on failure, as the next line indexes the second request.
        ASSERT_EQ(fake->sent.size(), 2u) << c.name;
        const SentRequest& next = fake->sent[1];
        EXPECT_EQ(next.url, c.nextUrl) << c.name;
        EXPECT_EQ(next.method, c.nextMethod) << c.name;
        EXPECT_EQ(next.body, c.keepsBody ? "{\"a\":1}" : "") << c.name;
        EXPECT_EQ(next.mime, c.keepsBody ? "application/json" : "") << c.name;
        // The bearer token travels along with a followed redirect, which makes the same-origin
        // rule above essential.
        EXPECT_EQ(next.Header("Authorization:"), "Bearer SECRET") << c.name;
        // Accept-Encoding is added once per send, not piled up.
        EXPECT_EQ(std::count(next.headers.begin(), next.headers.end(), "Accept-Encoding: gzip, deflate"), 1) << c.name;
        EXPECT_EQ(code, 200);
        EXPECT_EQ(resp, "second");
    }
}

// The handler redirects every request to the same address, so only the limit ends the loop. The
// original request plus 11 followed redirects make 12 sent, and the twelfth 302 comes back as the
// result.
TEST_F(PixRedirect, EleventhIsFollowedAndTwelfthReturned)
{
    Linked l;
    l.psp.Http().SetTransport(fake);
    fake->handler = [](const SentRequest&) { return FakeAnswer{302, "again", {"Location: /api/loc"}, "Found"}; };
    std::string resp;
    int code = 0;
    EXPECT_TRUE(l.psp.TransmitirHttp("GET", "https://psp.test/api/loc", resp, code));
    EXPECT_EQ(fake->sent.size(), 12u);
    EXPECT_EQ(code, 302);
    EXPECT_EQ(resp, "again");
}

// ---- Decompression

TEST_F(PixRedirect, DecompressionTable)
{
    const std::string json = R"({"id":1,"location":"pix.example.com/l"})";
    // A body is unpacked only if Content-Encoding announces it and its first bytes show a known
    // format. Raw deflate has no such mark and is returned untouched, as is plain text wrongly
    // announced as gzip. A zip archive sent as deflate yields the content of its entry.
    struct Case {
        const char* name;
        const char* encoding;
        std::string body;
        std::string expected;
        bool ok;
        // Caps the size after unpacking, inclusive: 4096 bytes pass under a cap of 4096 and 4097
        // do not. Runs of one letter compress to far less than the cap, so these rows prove that
        // the compressed size is not what gets measured.
        size_t limite = kMaxRespostaPadrao;
        std::string erro; // LastError of a failed one
    } cases[] = {
        {"gzip", "gzip", Compress(json, 31), json, true},
        {"zlib as deflate", "deflate", Compress(json, 15), json, true},
        {"zip", "deflate", ZipOf("resposta.json", json), json, true},
        {"raw deflate has no mark", "deflate", Compress(json, -15), Compress(json, -15), true},
        {"plain text", "gzip", json, json, true},
        {"not announced", "", Compress(json, 31), Compress(json, 31), true},
        {"damaged gzip", "gzip", Compress(json, 31).substr(0, 12), "", false, kMaxRespostaPadrao,
         "Resposta compactada danificada"},
        {"gzip up to the cap", "gzip", Compress(std::string(4096, 'a'), 31), std::string(4096, 'a'), true, 4096},
        {"gzip past the cap", "gzip", Compress(std::string(4097, 'a'), 31), "", false, 4096,
         "Resposta descompactada maior que 4096 bytes: recusada"},
        {"zip past the cap", "deflate", ZipOf("resposta.json", std::string(100000, 'a')), "", false, 4096,
         "Resposta descompactada maior que 4096 bytes: recusada"},
    };
    for (const auto& c : cases) {
        Linked l;
        l.psp.Http().SetTransport(fake);
        std::vector<std::string> headers;
        // An empty encoding sends no header at all, rather than an empty one.
        if (*c.encoding) headers.push_back(std::string("Content-Encoding: ") + c.encoding);
        fake->script.push_back({200, c.body, headers});
        l.psp.Http().MaxResponseBytes = c.limite;
        std::string resp;
        int code = 0;
        EXPECT_EQ(l.psp.TransmitirHttp("GET", "https://psp.test/api/loc/1", resp, code), c.ok) << c.name;
        EXPECT_EQ(resp, c.expected) << c.name;
        // A body that cannot be taken is no answer at all.
        EXPECT_EQ(code, c.ok ? 200 : 0) << c.name;
        // Also checks the successful rows, where the error text must be empty.
        EXPECT_EQ(l.psp.Http().LastError, c.erro) << c.name;
        EXPECT_EQ(fake->sent.back().Header("Accept-Encoding: "), "gzip, deflate");
    }
}

// ---- Problem record

TEST_F(PixRedirect, ProblemRecordTable)
{
    // Fields missing from the body are filled from the HTTP answer: the status code for status,
    // the reason phrase for title. A non-empty body that yields no detail becomes the detail
    // itself, as with {"title":"Erro"}. Bytes in code page 1252 are recognised and come out as
    // UTF-8.
    struct Case {
        const char* name;
        int status;
        const char* reason;
        std::string body;
        int expStatus;
        std::string expTitle, expDetail;
    } cases[] = {
        {"json", 404, "Not Found",
         R"({"type":"https://pix.bcb.gov.br/api/v2/error/CobNaoEncontrado","title":"Cobrança não encontrada","status":404,"detail":"Não existe cobrança para o txid"})",
         404, "Cobrança não encontrada", "Não existe cobrança para o txid"},
        {"empty", 404, "Not Found", "", 404, "Not Found", ""},
        {"cp1252 json", 400, "Bad Request",
         rtl::Utf8ToCp1252(R"({"title":"Requisição inválida","status":400,"detail":"Campo inválido"})"), 400,
         "Requisição inválida", "Campo inválido"},
        {"json without detail", 422, "Unprocessable", R"({"title":"Erro"})", 422, "Erro", R"({"title":"Erro"})"},
        {"plain text", 500, "Internal Server Error", "falha geral", 500, "Internal Server Error", "falha geral"},
    };
    for (const auto& c : cases) {
        Linked l;
        l.psp.Http().SetTransport(fake);
        fake->script.push_back({c.status, c.body, {}, c.reason});
        std::string resp;
        int code = 0;
        l.psp.TransmitirHttp("GET", "https://psp.test/api/loc/1", resp, code);
        TACBrPIXProblema p;
        // An old value that must vanish: in the row with an empty body nothing would overwrite it
        // unless the record is reset first.
        p.detail = "left over";
        // The reason phrase is not among the arguments, so the request has to be sent through the
        // same PSP beforehand.
        l.psp.TratarRetornoComErro(code, resp, p);
        EXPECT_EQ(p.status, c.expStatus) << c.name;
        EXPECT_EQ(p.title, c.expTitle) << c.name;
        EXPECT_EQ(p.detail, c.expDetail) << c.name;
    }
}

// ---- Authentication

class PixAuth : public PixTest {};

TEST_F(PixAuth, UnauthorizedMakesTheNextRequestFetchAToken)
{
    TPixCDLoc pix;
    TPixCDPSPItau psp;
    pix.SetPSP(&psp);
    // The queue runs in sending order: first token, the refused request, second token, then the
    // successful answer.
    ScriptWithToken({{401, R"({"title":"Unauthorized","status":401})", {}, "Unauthorized"},
                     {200, R"({"access_token":"tok-2","expires_in":3600})"},
                     {200, R"({"id":5,"location":"pix.example.com/l5"})"}});
    // A 401 is not retried within the call. It fails, clears the authenticated state, and leaves
    // it to the next call to log in again.
    EXPECT_FALSE(psp.epLoc().ConsultarLocation("5"));
    EXPECT_EQ(psp.epLoc().Problema.status, 401);
    EXPECT_FALSE(psp.Autenticado());
    EXPECT_TRUE(psp.epLoc().ConsultarLocation("5"));
    ASSERT_EQ(fake->sent.size(), 4u);
    // The environment was left at its default, so even the token request goes to the sandbox host.
    EXPECT_EQ(fake->sent[2].url, "https://sandbox.psp.test/api/jwt");
    EXPECT_EQ(fake->sent[3].headers.front(), "Authorization:Bearer tok-2");
}

TEST_F(PixAuth, TokenExpiresByTheInjectedClock)
{
    // The clock reads this variable by reference, so assigning to it moves time forward without
    // any waiting.
    rtl::TDateTime now = rtl::EncodeDateTime(2024, 5, 10, 12, 0, 0);
    rtl::SetClock([&] { return now; });
    TPixCDLoc pix;
    TPixCDPSPItau psp;
    pix.SetPSP(&psp);
    // The counter lives inside the handler and goes up only on token requests, so the token's
    // number tells which login a later request used.
    fake->handler = [n = 0](const SentRequest& s) mutable {
        if (s.url.find("/api/jwt") != std::string::npos)
            return FakeAnswer{200, R"({"access_token":"tok-)" + std::to_string(++n) + R"(","expires_in":3600})"};
        return FakeAnswer{200, R"({"id":1,"location":"l"})"};
    };
    EXPECT_TRUE(psp.epLoc().ConsultarLocation("1"));
    // 3600 seconds after 12:00 is 13:00, with no safety margin subtracted.
    EXPECT_DOUBLE_EQ(psp.ValidadeToken(), rtl::EncodeDateTime(2024, 5, 10, 13, 0, 0));
    now = rtl::EncodeDateTime(2024, 5, 10, 13, 0, 0); // at the moment: still valid
    EXPECT_TRUE(psp.epLoc().ConsultarLocation("1"));
    // One token request and two queries: at exactly 13:00 the first token is still reused.
    EXPECT_EQ(fake->sent.size(), 3u);
    now = rtl::EncodeDateTime(2024, 5, 10, 13, 0, 0, 1); // a millisecond later: renewed first
    EXPECT_TRUE(psp.epLoc().ConsultarLocation("1"));
    // The late query adds two requests, the renewal at index 3 and the query itself at index 4.
    ASSERT_EQ(fake->sent.size(), 5u);
    EXPECT_NE(fake->sent[3].url.find("/api/jwt"), std::string::npos);
    EXPECT_EQ(fake->sent[4].headers.front(), "Authorization:Bearer tok-2");
}

TEST_F(PixAuth, ManualAuthenticationSkipsTheTokenRequest)
{
    TPixCDLoc pix;
    TPixCDPSPItau psp;
    pix.SetPSP(&psp);
    // A handler that supplies a token and a validity in the future replaces the login. The added 1
    // is a whole day, the unit of TDateTime.
    psp.OnAntesAutenticar = [](std::string& token, rtl::TDateTime& validade) {
        token = "manual";
        validade = rtl::Now() + 1;
    };
    // Only the query's answer is queued; a token request would consume it and the query would be
    // left without one.
    fake->script.push_back({200, R"({"id":1,"location":"l"})"});
    EXPECT_TRUE(psp.epLoc().ConsultarLocation("1"));
    ASSERT_EQ(fake->sent.size(), 1u);
    EXPECT_EQ(fake->sent[0].headers.front(), "Authorization:Bearer manual");
}

// ---- Log levels and masking

TEST_F(PixAuth, LogLevelsAndMaskingTable)
{
    // Each row checks for one line at one log level, but the search for secrets covers every line
    // produced at that level, including the most detailed.
    struct Case {
        int nivel;
        const char* linha; // a line that starts with this
        bool presente;
    } cases[] = {
        {1, "AcessarEndPoint(", false},
        {2, "AcessarEndPoint(", true},
        {2, "  ResultCode:200", true},
        {2, "PrepararHTTP", false},
        {3, "PrepararHTTP", true},
        {3, "  Req.Headers:", true},
        {3, "CalcularURLEndPoint(", false},
        {4, "CalcularURLEndPoint(", true},
        {4, "Http.Sock.SSL.CertificateFile: /tmp/nao-existe.pem", true},
        {3, "Http.Sock.SSL.CertificateFile", false},
        {1, "  ResultCode: 200 - OK", false},
        {2, "  ResultCode: 200 - OK", true},
    };
    for (const auto& c : cases) {
        fake->sent.clear();
        std::vector<std::string> lines;
        TPixCDLoc pix;
        TPixCDPSPItau psp;
        pix.SetPSP(&psp);
        pix.NivelLog = static_cast<uint8_t>(c.nivel);
        pix.Ambiente = ambProducao;
        psp.SetClientID("id-1");
        psp.SetClientSecret("SEGREDO-CLIENTE");
        // The file need not exist for this test; its path only has to show up in the level 4 line.
        psp.SetArquivoCertificado("/tmp/nao-existe.pem");
        pix.QuandoGravarLog = [&](const std::string& l, bool&) {
            if (pix.NivelLog >= 1) lines.push_back(l);
        };
        // The event sees every produced line; lines of a level above NivelLog are not produced.
        ScriptWithToken({{200, R"({"id":1,"location":"l","devedor":{"cpf":"12345678909","nome":"Ana"}})"}});
        // Replaces the default token answer with one holding recognisable secrets. It is at the
        // front only because the previous row used up both of its answers.
        fake->script.front().body =
            R"({"access_token":"TOKEN-SECRETO","refresh_token":"REFRESH-SECRETO","expires_in":60})";
        psp.epLoc().ConsultarLocation("1");
        bool found = false;
        for (const auto& l : lines) {
            found = found || l.rfind(c.linha, 0) == 0;
            EXPECT_EQ(l.find("SEGREDO-CLIENTE"), std::string::npos) << l;
            EXPECT_EQ(l.find("TOKEN-SECRETO"), std::string::npos) << l;
            EXPECT_EQ(l.find("REFRESH-SECRETO"), std::string::npos) << l;
            // This number comes from the reply's payer data, so personal data in responses must be
            // masked as well as credentials.
            EXPECT_EQ(l.find("12345678909"), std::string::npos) << l;
        }
        EXPECT_EQ(found, c.presente) << c.nivel << " " << c.linha;
    }
}

// Masking changes values only and leaves the spacing around them alone. The escaped quote in a\"b
// must not end the value early, or the rest of the secret would stay visible. Payer names and tax
// numbers are hidden too, while client_id remains readable.
TEST(PixLog, MaskingTable)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"grant_type=client_credentials&client_id=a&client_secret=xyz",
         "grant_type=client_credentials&client_id=a&client_secret=***"},
        {R"({"access_token" : "abc", "expires_in":300})", R"({"access_token" : "***", "expires_in":300})"},
        {R"({"refresh_token":"a\"b","x":1})", R"({"refresh_token":"***","x":1})"},
        {R"({"devedor":{"cnpj":"12345678000195","nome":"Empresa"}})", R"({"devedor":{"cnpj":"***","nome":"***"}})"},
        {"sem segredo", "sem segredo"},
    };
    for (const auto& c : cases) EXPECT_EQ(MascararLog(c.in), c.out);
}

TEST(PixLog, FileLinesCarryTheTimeAndLevelFilter)
{
    const auto path = std::filesystem::temp_directory_path() / ("pix_log_" + std::to_string(::getpid()) + ".log");
    // The comparison below is with the whole file, so a leftover from an earlier run would break
    // it.
    std::filesystem::remove(path);
    rtl::SetClock([] { return rtl::EncodeDateTime(2024, 5, 10, 8, 9, 10, 11); });
    TPixCDLoc pix;
    pix.ArqLOG = path.string();
    pix.NivelLog = 2;
    pix.RegistrarLog("nível um", 1);
    // Level 3 is above the configured 2, so this line must not reach the file.
    pix.RegistrarLog("nível três", 3);
    // Setting the flag tells the logger that the line has been dealt with, which keeps it out of
    // the file.
    pix.QuandoGravarLog = [](const std::string&, bool& tratado) { tratado = true; };
    pix.RegistrarLog("tratado", 1);
    // This test doesn't use the fixture, so nothing else would put the real clock back for the
    // tests that follow.
    rtl::SetClock({});
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The file is in code page 1252 with CRLF line ends, and milliseconds are padded to three
    // digits: 11 is written as 011.
    EXPECT_EQ(text, rtl::Utf8ToCp1252("10/05/24 08:09:10:011 - nível um\r\n"));
    std::filesystem::remove(path);
    pix.ArqLOG = "/nonexistent-folder/x.log";
    // Without this, the handler would still claim the line and the attempt to write to the
    // unusable path would never happen. A log that can't be written must not disturb the caller.
    pix.QuandoGravarLog = nullptr;
    EXPECT_NO_THROW(pix.RegistrarLog("ignored", 1));
}

// ---- Time-outs

TEST(PixTimeout, ZeroKeepsTheTransportsFiniteLimits)
{
    THTTPSend http;
    // Zero means no limit of its own, not an endless wait: the transport's default applies.
    http.Timeout = 0;
    net::Request r = TCurlTransport::BuildRequest(http, "GET", "https://psp.test/x");
    EXPECT_EQ(r.timeoutMs, net::kDefaultTimeoutMs);
    EXPECT_GT(r.timeoutMs, 0);
    // Both are off because the PSP layer follows redirects and unpacks bodies under its own rules;
    // a transport doing so first would bypass the origin check and the size cap.
    EXPECT_FALSE(r.followRedirects);
    EXPECT_FALSE(r.decodeContent);
    http.Timeout = 5000;
    r = TCurlTransport::BuildRequest(http, "GET", "https://psp.test/x");
    EXPECT_EQ(r.timeoutMs, 5000);
    // One setting governs both limits, so a slow connection is also given up after 5 seconds.
    EXPECT_EQ(r.connectTimeoutMs, 5000);
}
