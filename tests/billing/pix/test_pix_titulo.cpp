/*
 * Drives the slip's Pix calls and checks both ends of each: the requests that went out and the
 * fields left on the slip. Requests normally go to a PSP kept in memory, which stores charges,
 * answers with them and can be told to fail through a hook the tests set. The slip carries the id
 * of its last charge, so a second call on it meets the first one's charge and must reuse it,
 * cancel it or stop. Expected codes are built by a helper from the same merchant data the slip is
 * given. The last test repeats the main path over real HTTPS against a stub server.
 */
#include "billing/cobranca.h"
#include "billing/pix/brcode.h"
#include "billing/pix/uqrcode.h"
#include "billing/titulopix.h"
#include "pix_fixture.h"
#include "stub_psp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

using namespace pixtest;
using billing::TqvTitulo;
using Json = nlohmann::json;

namespace {

// Both the fake PSP and Calls cut this prefix off by its length, so token requests, whose URLs
// contain /api/jwt, have to be sorted out before the cut.
const char* kBase = "https://sandbox.psp.test/sandboxapi/pix_recebimentos_ext_v2/v2";

// A PSP in memory behind the fake transport: charges by kind and txid.
struct FakePsp {
    std::map<std::string, Json> charges; // "cob/ID" or "cobv/ID"
    // Returning true makes the filled answer final; returning false lets the request go on to the
    // normal handling below.
    std::function<bool(const SentRequest&, FakeAnswer&)> Override;
    bool copiaECola = true;
    // Shared by POST /loc and PUT, so a location id is not given out twice within one test. The
    // first id is 1.
    int locs = 0;

    FakeAnswer operator()(const SentRequest& s)
    {
        FakeAnswer a;
        // Asked before the token branch, so a test can make authentication itself fail.
        if (Override && Override(s, a)) return a;
        if (s.url.find("/api/jwt") != std::string::npos) return {200, R"({"access_token":"tok","expires_in":300})"};
        std::string path = s.url.substr(std::string(kBase).size());
        path = path.substr(0, path.find('?'));
        if (path == "/loc" && s.method == "POST")
            return {201, Json{{"id", ++locs}, {"location", "pix.example.com/qr/v2/l" + std::to_string(locs)}}.dump()};
        // Any id is accepted without having been created: /loc/9 answers location .../l9 and the
        // charge id TXLOC, which a test can then store as a charge.
        if (path.rfind("/loc/", 0) == 0)
            return {200, Json{{"id", std::stoi(path.substr(5))},
                              {"location", "pix.example.com/qr/v2/l" + path.substr(5)},
                              {"txid", "TXLOC"}}
                             .dump()};
        // The search starts at 1 to skip the leading slash. For "/cob/ABC" it finds 4, so the txid
        // is "ABC" and the key is "cob/ABC".
        const auto slash = path.find('/', 1);
        const std::string key = path.substr(1);
        if (s.method == "PUT") {
            Json j = Json::parse(s.body);
            // A PUT stores the request body enriched with the status, the txid and a fresh
            // location. What the client reads back is therefore its own data, and a later GET
            // returns the same object.
            const int id = ++locs;
            j["status"] = "ATIVA";
            j["txid"] = path.substr(slash + 1);
            j["loc"] = {{"id", id}, {"location", "pix.example.com/qr/v2/c" + std::to_string(id)}};
            if (copiaECola) j["pixCopiaECola"] = "COPIA-" + std::to_string(id);
            charges[key] = j;
            return {201, j.dump()};
        }
        // Must come before the PATCH branch: charges[key] would otherwise create an empty charge
        // for an unknown id instead of answering 404.
        if (!charges.count(key))
            return {404, R"({"title":"Não encontrada","status":404,"detail":"txid"})", {}, "Not Found"};
        if (s.method == "PATCH") {
            const Json patch = Json::parse(s.body);
            // Top-level keys are replaced whole and the others stay, so a patch with just a status
            // keeps the amount and the location.
            for (auto& [k, v] : patch.items()) charges[key][k] = v;
        }
        return {200, charges[key].dump()};
    }
};

// Leaves TXID, Location, idLocation and the buyer fields unset, so a test starts with no earlier
// charge and no debtor unless it adds them. The postal code carries a dash on purpose: codes for
// new charges are expected with digits alone.
void Configurar(TqvTitulo& t, double banco = 341)
{
    auto& e = t.EmissaoQrCode;
    e.Gerar = 1;
    e.ChavePIX = "11222333000181";
    e.RecebedorNome = "Frigorifico Teste";
    e.RecebedorCidade = "Goiania";
    e.RecebedorUF = "GO";
    e.RecebedorCEP = "74000-000";
    e.CodigoBanco = banco;
    e.ClientID = "id";
    e.ClientSecret = "secret";
    e.Vencimento = rtl::EncodeDate(2024, 6, 30);
    e.DiasPagarAposVenc = 30;
    e.ValorOriginal = 150.25;
    e.TempoExpiracao = 3600;
}

std::vector<std::string> Calls(const FakeTransport& f)
{
    std::vector<std::string> out;
    for (const auto& s : f.sent) {
        if (s.url.find("/api/jwt") != std::string::npos) continue;
        std::string path = s.url.substr(std::string(kBase).size());
        const auto second = path.find('/', 1);
        if (second != std::string::npos && path.compare(0, 4, "/loc") != 0) path = path.substr(0, second) + "/*";
        out.push_back(s.method + " " + path);
    }
    return out;
}

// Gives the first match or null. The pointer leads into f.sent, so it has to be used before the
// log is cleared.
const SentRequest* Find(const FakeTransport& f, const std::string& method)
{
    for (const auto& s : f.sent)
        if (s.method == method) return &s;
    return nullptr;
}

// Expected codes are computed and not written out as literals, so the tests check which location,
// txid and postal code reach the code, not the encoding itself.
std::string Dinamico(const std::string& location, const std::string& txid = {}, const std::string& cep = "74000000")
{
    pix::TACBrPIXQRCodeDinamico q;
    q.MerchantName = "Frigorifico Teste";
    q.MerchantCity = "Goiania";
    q.PostalCode = cep;
    q.URL = location;
    q.TxId = txid;
    return q.AsString();
}

class PixSlip : public PixTest {
protected:
    void SetUp() override
    {
        PixTest::SetUp();
        // Set after the base SetUp, which comes first because the handler is placed on its fake.
        // The lambda refers to psp through this, so changes a test makes to charges or Override
        // count from the next request on.
        fake->handler = [this](const SentRequest& s) { return psp(s); };
    }
    FakePsp psp;
};

} // namespace

TEST_F(PixSlip, NothingIsSentWithoutGerarOrForAnotherBank)
{
    for (double banco : {341.0, 237.0}) {
        TqvTitulo t;
        Configurar(t, banco);
        // The two passes isolate one condition each: bank 341 with generation switched off, then
        // bank 237 with it switched on.
        if (banco == 341) t.EmissaoQrCode.Gerar = 0;
        // Old values are planted to show that a call which sends nothing still empties the result.
        t.QRCodePix.QrCode = "old";
        t.QRCodePix.IdTX = "old";
        for (auto method :
             {&TqvTitulo::GerarCobrancaPix, &TqvTitulo::GerarCobrancaImediataPix, &TqvTitulo::GerarLocationPix}) {
            billing::TQrCodePIX& q = (t.*method)();
            EXPECT_EQ(&q, &t.QRCodePix);
            EXPECT_EQ(q.QrCode + q.IdTX + q.Location + q.idLocation, "") << banco;
        }
    }
    EXPECT_TRUE(fake->sent.empty());
    TqvTitulo t;
    Configurar(t, 237);
    // Bank 237 would send nothing anyway, yet the bad state code still raises: the settings are
    // checked before the bank decides whether there is work to do.
    t.EmissaoQrCode.RecebedorUF = "XX";
    EXPECT_THROW(t.GerarCobrancaImediataPix(), pix::EACBrPixException);
    EXPECT_TRUE(fake->sent.empty());
}

TEST_F(PixSlip, DebtorTable)
{
    // A name of blanks counts as no name, so its document is ignored. With a name, the digits of
    // the document decide: none is an error, 11 give a cpf, and 12 or 14 give a cnpj.
    // "123.456.789-012" has 12 digits and so goes out as cnpj, without padding.
    struct Case {
        const char* nome;
        const char* doc;
        Json devedor; // null: no debtor; "error": the debtor message
    } cases[] = {
        {"   ", "123", nullptr},
        {"Ana", "ab-", "error"},
        {" Ana Souza ", "529.982.247-25", {{"cpf", "52998224725"}, {"nome", "Ana Souza"}}},
        {"Ana", "123.456.789-012", {{"cnpj", "123456789012"}, {"nome", "Ana"}}},
        {"Empresa", "11.222.333/0001-81", {{"cnpj", "11222333000181"}, {"nome", "Empresa"}}},
    };
    for (const auto& c : cases) {
        fake->sent.clear();
        TqvTitulo t;
        Configurar(t);
        t.EmissaoQrCode.CompradorNome = c.nome;
        t.EmissaoQrCode.CompradorDocumento = c.doc;
        if (c.devedor == "error") {
            try {
                t.GerarCobrancaImediataPix();
                ADD_FAILURE() << c.doc;
            } catch (const pix::EACBrPixException& e) {
                EXPECT_STREQ(e.what(), "Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ");
            }
            continue;
        }
        t.GerarCobrancaImediataPix();
        const SentRequest* put = Find(*fake, "PUT");
        ASSERT_NE(put, nullptr) << c.doc;
        const Json body = Json::parse(put->body);
        // The null case asks contains() because body is const, and operator[] on a const Json must
        // not be given a missing key.
        if (c.devedor.is_null()) EXPECT_FALSE(body.contains("devedor")) << c.doc;
        else EXPECT_EQ(body["devedor"], c.devedor) << c.doc;
        // The amount travels as text with two decimals, the expiry as a number of seconds.
        EXPECT_EQ(body["valor"]["original"], "150.25");
        EXPECT_EQ(body["calendario"]["expiracao"], 3600);
        EXPECT_EQ(body["chave"], "11222333000181");
    }
}

TEST_F(PixSlip, DueDateChargeWithDiscountModalities)
{
    // Modality 2 needs a list of dates, and the slip's due date 2024-06-30 becomes its one entry.
    // Modality 3 carries the percentage directly.
    struct Case {
        int modalidade;
        Json desconto;
    } cases[] = {
        {2, {{"modalidade", 2}, {"descontoDataFixa", {{{"data", "2024-06-30"}, {"valorPerc", "5.00"}}}}}},
        {3, {{"modalidade", 3}, {"valorPerc", "5.00"}}},
    };
    for (const auto& c : cases) {
        fake->sent.clear();
        TqvTitulo t;
        Configurar(t);
        t.EmissaoQrCode.DescontoModaliade = c.modalidade;
        t.EmissaoQrCode.DescontoValorPerc = 5;
        t.EmissaoQrCode.MultaModaliade = 2;
        t.EmissaoQrCode.MultaValorPerc = 2;
        t.EmissaoQrCode.JurosModaliade = 3;
        t.EmissaoQrCode.JurosValorPerc = 1.5;
        const billing::TQrCodePIX& q = t.GerarCobrancaPix();
        const SentRequest* put = Find(*fake, "PUT");
        ASSERT_NE(put, nullptr);
        EXPECT_EQ(put->url.find(std::string(kBase) + "/cobv/"), 0u);
        const Json body = Json::parse(put->body);
        EXPECT_EQ(body["valor"]["desconto"], c.desconto);
        // The outer parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        EXPECT_EQ(body["valor"]["multa"], (Json{{"modalidade", 2}, {"valorPerc", "2.00"}}));
        EXPECT_EQ(body["valor"]["juros"], (Json{{"modalidade", 3}, {"valorPerc", "1.50"}}));
        // Compares the whole object, so a due-date charge that also sent the expiry of an
        // immediate one would fail here.
        EXPECT_EQ(body["calendario"], (Json{{"dataDeVencimento", "2024-06-30"}, {"validadeAposVencimento", 30}}));
        // The id is made on the client side: 32 characters, upper-case hexadecimal digits.
        EXPECT_EQ(q.IdTX.size(), 32u);
        EXPECT_EQ(q.IdTX.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(q.QrCode.rfind("COPIA-", 0), 0u);
        // The next call finds the new charge to cancel.
        EXPECT_EQ(t.EmissaoQrCode.TXID, q.IdTX);
    }
}

TEST_F(PixSlip, ImmediateChargeReuseTable)
{
    // An old charge is reused when three things hold: it is active, its amount matches and the
    // slip knows its location. If one is missing a new charge is made, and an old one that is
    // still active is cancelled before that, so the payer is not left with two payable charges.
    struct Case {
        const char* name;
        const char* status;
        double valorAntigo;
        const char* location;
        std::vector<std::string> calls;
        bool reused;
    } cases[] = {
        {"active, same data, location known", "ATIVA", 150.25, "pix.example.com/qr/v2/old", {"GET /cob/*"}, true},
        {"active, location unknown", "ATIVA", 150.25, "", {"GET /cob/*", "PATCH /cob/*", "PUT /cob/*"}, false},
        {"active, amount changed",
         "ATIVA",
         99.90,
         "pix.example.com/qr/v2/old",
         {"GET /cob/*", "PATCH /cob/*", "PUT /cob/*"},
         false},
        {"concluded", "CONCLUIDA", 150.25, "pix.example.com/qr/v2/old", {"GET /cob/*", "PUT /cob/*"}, false},
    };
    for (const auto& c : cases) {
        fake->sent.clear();
        psp.charges.clear();
        psp.charges["cob/OLDTX"] = {{"txid", "OLDTX"}, {"status", c.status}, {"valor", {{"original", "0"}}}};
        // to_string gives "150.250000" while the slip holds 150.25, so the amounts match as
        // numbers and not as text.
        psp.charges["cob/OLDTX"]["valor"]["original"] = std::to_string(c.valorAntigo);
        TqvTitulo t;
        Configurar(t);
        t.EmissaoQrCode.TXID = "OLDTX";
        t.EmissaoQrCode.Location = c.location;
        t.EmissaoQrCode.idLocation = "12";
        const billing::TQrCodePIX& q = t.GerarCobrancaImediataPix();
        EXPECT_EQ(Calls(*fake), c.calls) << c.name;
        if (c.reused) {
            EXPECT_EQ(q.IdTX, "OLDTX");
            // The stored charge has no pixCopiaECola, so the code is built from the slip's own
            // location. Unlike the code built for a new charge, it includes the txid.
            EXPECT_EQ(q.QrCode, Dinamico(c.location, "OLDTX"));
            EXPECT_EQ(q.idLocation, "12");
        } else {
            EXPECT_NE(q.IdTX, "OLDTX") << c.name;
            EXPECT_EQ(q.QrCode.rfind("COPIA-", 0), 0u) << c.name;
            if (std::string(c.status) == "ATIVA") {
                EXPECT_EQ(psp.charges["cob/OLDTX"]["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR") << c.name;
            }
        }
        EXPECT_EQ(t.EmissaoQrCode.TXID, q.IdTX) << c.name;
    }
}

TEST_F(PixSlip, ImmediateChargeThatStopsKeepsTheOldIdOnTheSlip)
{
    // Whatever stops the call, the slip must go on pointing at the old charge; losing that id
    // would leave an active charge that the next call could not find and cancel.
    struct Case {
        const char* name;
        const char* failingMethod; // answered 500
        const char* debtor;        // a name without document stops before any request
    } cases[] = {
        {"old charge cannot be read", "GET", ""},
        {"old charge cannot be cancelled", "PATCH", ""},
        {"debtor without document", "", "Ana"},
    };
    for (const auto& c : cases) {
        psp.charges.clear();
        psp.charges["cob/OLDTX"] = {{"txid", "OLDTX"}, {"status", "ATIVA"}, {"valor", {{"original", "99.90"}}}};
        psp.Override = [&](const SentRequest& s, FakeAnswer& a) {
            // An empty failingMethod matches no request, so in the third case the missing document
            // alone is what raises.
            if (s.method != c.failingMethod) return false;
            a = {500, "", {}, "Internal Server Error"};
            return true;
        };
        TqvTitulo t;
        Configurar(t);
        t.EmissaoQrCode.TXID = "OLDTX";
        t.EmissaoQrCode.CompradorNome = c.debtor;
        EXPECT_THROW(t.GerarCobrancaImediataPix(), pix::EACBrPixException) << c.name;
        EXPECT_EQ(t.EmissaoQrCode.TXID, "OLDTX") << c.name;
        // One charge in the store means that no new one was created beside the old.
        EXPECT_EQ(psp.charges.size(), 1u) << c.name;
    }
}

TEST_F(PixSlip, AnswerWithoutCopiaEColaIsBuiltLocally)
{
    // The PUT answer now lacks the ready-made code, so it is put together from the returned
    // location, with no txid passed to it.
    psp.copiaECola = false;
    TqvTitulo t;
    Configurar(t);
    const billing::TQrCodePIX& q = t.GerarCobrancaImediataPix();
    EXPECT_EQ(q.QrCode, Dinamico(q.Location));
    EXPECT_EQ(q.Location, "pix.example.com/qr/v2/c" + q.idLocation);
}

TEST_F(PixSlip, RefusedChargeLeavesTheReasonReadable)
{
    // A refused PUT does not raise, unlike a failed read or cancellation of the old charge: the
    // result comes back empty and the reason waits in UltimoProblemaPix.
    psp.Override = [](const SentRequest& s, FakeAnswer& a) {
        if (s.method != "PUT") return false;
        a = {
            400, R"({"title":"Cobrança inválida","status":400,"detail":"valor.original inválido"})", {}, "Bad Request"};
        return true;
    };
    TqvTitulo t;
    Configurar(t);
    const billing::TQrCodePIX& q = t.GerarCobrancaImediataPix();
    EXPECT_EQ(q.QrCode + q.IdTX + q.Location + q.idLocation, "");
    const pix::TProblemaPix& p = pix::UltimoProblemaPix();
    EXPECT_EQ(p.status, 400);
    EXPECT_EQ(p.title, "Cobrança inválida");
    EXPECT_EQ(p.detail, "valor.original inválido");
    ASSERT_FALSE(p.Log.empty());
    // Log entries are compared whole, including the two leading blanks.
    EXPECT_NE(std::find(p.Log.begin(), p.Log.end(), "  ResultCode:400"), p.Log.end());
    // The due-date path records its refusal in the same place. Once the override is gone, a call
    // that succeeds empties the record, so it speaks of the latest call and not of an earlier one.
    t.GerarCobrancaPix();
    EXPECT_EQ(pix::UltimoProblemaPix().status, 400);
    psp.Override = nullptr;
    t.GerarCobrancaImediataPix();
    EXPECT_TRUE(pix::UltimoProblemaPix().Vazio());
}

TEST_F(PixSlip, OldDueDateChargeCancellationTable)
{
    // A new due-date charge is made when the old one can no longer be paid under its id: cancelled
    // now, removed before, concluded or unknown. A live charge that cannot be cancelled stops the
    // call before the PUT.
    struct Case {
        const char* name;
        const char* status; // nullptr: unknown to the PSP
        // Rows that expect no PATCH still say 500, so an unneeded cancellation would fail as well
        // as show up in the call list.
        int patchStatus;
        std::vector<std::string> calls;
        bool created;
    } cases[] = {
        {"live, cancelled", "ATIVA", 200, {"GET /cobv/*", "PATCH /cobv/*", "PUT /cobv/*"}, true},
        {"live, cancellation fails", "ATIVA", 500, {"GET /cobv/*", "PATCH /cobv/*"}, false},
        {"removed already", "REMOVIDA_PELO_USUARIO_RECEBEDOR", 500, {"GET /cobv/*", "PUT /cobv/*"}, true},
        {"concluded", "CONCLUIDA", 500, {"GET /cobv/*", "PUT /cobv/*"}, true},
        {"unknown", nullptr, 500, {"GET /cobv/*", "PUT /cobv/*"}, true},
    };
    for (const auto& c : cases) {
        fake->sent.clear();
        psp.charges.clear();
        // A null status stores nothing, so the GET gets a 404, which counts as nothing to cancel
        // and not as an error.
        if (c.status) psp.charges["cobv/OLDV"] = {{"txid", "OLDV"}, {"status", c.status}};
        psp.Override = [&](const SentRequest& s, FakeAnswer& a) {
            if (s.method != "PATCH" || c.patchStatus == 200) return false;
            a = {c.patchStatus, "", {}, "Internal Server Error"};
            return true;
        };
        TqvTitulo t;
        Configurar(t);
        t.EmissaoQrCode.TXID = "OLDV";
        t.QRCodePix.IdTX = "OLDV";
        t.QRCodePix.QrCode = "OLD-QR";
        if (c.created) {
            EXPECT_NO_THROW(t.GerarCobrancaPix()) << c.name;
            EXPECT_NE(t.QRCodePix.IdTX, "OLDV") << c.name;
            EXPECT_EQ(t.EmissaoQrCode.TXID, t.QRCodePix.IdTX) << c.name;
        } else {
            // Caught by hand so that the text can be checked: it has to name the old txid and the
            // HTTP status.
            try {
                t.GerarCobrancaPix();
                ADD_FAILURE() << c.name;
            } catch (const pix::EACBrPixException& e) {
                EXPECT_NE(std::string(e.what()).find("A cobrança anterior OLDV continua ativa"), std::string::npos);
                EXPECT_NE(std::string(e.what()).find("500"), std::string::npos);
            }
            // The old charge can still be paid, so its code and id must both survive the failure.
            EXPECT_EQ(t.QRCodePix.QrCode, "OLD-QR");
            EXPECT_EQ(t.EmissaoQrCode.TXID, "OLDV");
        }
        EXPECT_EQ(Calls(*fake), c.calls) << c.name;
        if (c.status && std::string(c.status) == "ATIVA" && c.patchStatus == 200) {
            EXPECT_EQ(Json::parse(Find(*fake, "PATCH")->body), (Json{{"status", "REMOVIDA_PELO_USUARIO_RECEBEDOR"}}));
        }
    }
}

TEST_F(PixSlip, ConsultationOfAConcludedChargeTakesTheFirstPayment)
{
    psp.charges["cob/TXLOC"] = {
        {"txid", "TXLOC"},
        {"status", "CONCLUIDA"},
        {"valor", {{"original", "150.25"}}},
        {"pix",
         {{{"endToEndId", "E1"}, {"valor", "100.00"}, {"horario", "2024-06-01T10:20:30.000Z"}},
          {{"endToEndId", "E2"}, {"valor", "50.25"}, {"horario", "2024-06-02T10:20:30.000Z"}}}}};
    TqvTitulo t;
    Configurar(t);
    // Just the location id is set. The lookup takes two steps: /loc/9 yields the txid TXLOC, and
    // that id then finds the stored charge.
    t.EmissaoQrCode.idLocation = "9";
    auto c = t.ConsultarCobrancaImediataTXId();
    EXPECT_EQ(c->QrCodePIX.IdTX, "TXLOC");
    // The stored charge has no location of its own, so the code uses the one from the first step.
    EXPECT_EQ(c->QrCodePIX.QrCode, Dinamico("pix.example.com/qr/v2/l9"));
    EXPECT_EQ(c->ConsultaJson, "TXLOC");
    // DadosPagamento describes the first payment, 100.00 of the 150.25. Code that needs the total
    // has to walk CobCompleta.pix, which keeps both.
    EXPECT_EQ(c->DadosPagamento.endToEndId, "E1");
    EXPECT_DOUBLE_EQ(c->DadosPagamento.Valor, 100.0);
    // The hour written in the timestamp is kept as it is, with no shift to local time.
    EXPECT_DOUBLE_EQ(c->DadosPagamento.DataHora, rtl::EncodeDateTime(2024, 6, 1, 10, 20, 30));
    EXPECT_EQ(c->DadosPagamento.Status, pix::stcCONCLUIDA);
    EXPECT_EQ(c->CobCompleta.pix.size(), 2u);
    EXPECT_EQ(Json::parse(c->RetornoJson)["pix"][1]["endToEndId"], "E2");
    EXPECT_EQ(t.EmissaoQrCode.TXID, "TXLOC");
}

TEST_F(PixSlip, LookUpsNeverRaiseButTellWhy)
{
    TqvTitulo t;
    Configurar(t);
    // A txid alone is not enough for these lookups: without a location id they stop before any
    // request, empty the old result and leave an explanation in the problem record.
    t.EmissaoQrCode.TXID = "KNOWN";
    t.QRCodePix.QrCode = "old";
    EXPECT_EQ(t.ConsultarLocation().QrCode, "");
    auto c = t.ConsultarCobrancaImediataTXId();
    EXPECT_EQ(c->QrCodePIX.IdTX, "");
    EXPECT_EQ(c->DadosPagamento.Status, pix::stcNENHUM);
    EXPECT_TRUE(fake->sent.empty());
    EXPECT_FALSE(pix::UltimoProblemaPix().detail.empty());

    // An authentication failure is kept, not swallowed.
    psp.Override = [](const SentRequest& s, FakeAnswer& a) {
        if (s.url.find("/api/jwt") == std::string::npos) return false;
        a = {401, "", {}, "Unauthorized"};
        return true;
    };
    // With a location id the lookup gets as far as the token request, which is where the 401
    // arises.
    t.EmissaoQrCode.idLocation = "9";
    EXPECT_NO_THROW(t.ConsultarLocation());
    EXPECT_EQ(t.QRCodePix.QrCode, "");
    EXPECT_NE(pix::UltimoProblemaPix().detail.find("Erro HTTP: 401"), std::string::npos);
    EXPECT_NO_THROW(t.ConsultarCobrancaImediataTXId());
    EXPECT_NE(pix::UltimoProblemaPix().detail.find("Erro HTTP: 401"), std::string::npos);
}

TEST_F(PixSlip, LocationTable)
{
    TqvTitulo t;
    Configurar(t);
    t.EmissaoQrCode.TXID = "TX9";
    const billing::TQrCodePIX& made = t.GerarLocationPix();
    EXPECT_EQ(made.idLocation, "1");
    EXPECT_EQ(made.Location, "pix.example.com/qr/v2/l1");
    EXPECT_EQ(made.QrCode, Dinamico("pix.example.com/qr/v2/l1"));
    EXPECT_EQ(made.IdTX, "");
    // A fresh location belongs to no charge yet, so the earlier TX9 is removed from the slip as
    // well as from the result.
    EXPECT_EQ(t.EmissaoQrCode.TXID, "");
    // With a known location nothing is sent: the code is rebuilt from the settings as they stand.
    fake->sent.clear();
    t.EmissaoQrCode.idLocation = "5";
    t.EmissaoQrCode.Location = "pix.example.com/qr/v2/l5";
    t.EmissaoQrCode.TXID = "TX5";
    // The call returns the slip's own QRCodePix, so made and rebuilt are the same object; the
    // checks on made have to stand before this line.
    const billing::TQrCodePIX& rebuilt = t.GerarLocationPix();
    EXPECT_TRUE(fake->sent.empty());
    // This path keeps the dash of the postal code, whereas the new location above was expected
    // with digits alone.
    EXPECT_EQ(rebuilt.QrCode, Dinamico("pix.example.com/qr/v2/l5", "TX5", "74000-000"));
    EXPECT_EQ(rebuilt.IdTX, "TX5");
}

TEST(PixSlipEndToEnd, ChargesThroughTheRealHttpsStack)
{
    // The process id in the directory name keeps test runs at the same time from sharing
    // certificates.
    Pki pki(fs::temp_directory_path() / ("pix_e2e_" + std::to_string(::getpid())));
    StubPsp stub(pki);
    // Hosts and HTTP settings are global to the process. They are copied here and put back at the
    // end so that other tests do not talk to the stub.
    const pix::TPixItauHosts savedHosts = pix::PixItauHosts();
    const pix::TPixHttpSettings savedHttp = pix::PixHttpSettings();
    pix::PixItauHosts() = {stub.Host(), stub.Host(), stub.Host()};
    // With no transport set, requests take the real HTTP client. The stub's certificate comes from
    // the test's own authority, so CABundle must name it for TLS verification to succeed.
    pix::PixHttpSettings().Transport = nullptr;
    pix::PixHttpSettings().CABundle = pki.CaFile().string();

    TqvTitulo t;
    Configurar(t);
    t.EmissaoQrCode.TimeOut = 0;
    // Copied into a string because the next call overwrites the object that the returned reference
    // leads to.
    const std::string first = t.GerarCobrancaPix().IdTX;
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(t.QRCodePix.QrCode, Dinamico(t.QRCodePix.Location));
    // The second call finds the first id on the slip, so the stub should end with the first charge
    // removed and the second active at "200.00".
    t.EmissaoQrCode.ValorOriginal = 200;
    const std::string second = t.GerarCobrancaPix().IdTX;
    EXPECT_NE(second, first);
    EXPECT_EQ(stub.Charge("cobv", first)["status"], "REMOVIDA_PELO_USUARIO_RECEBEDOR");
    EXPECT_EQ(stub.Charge("cobv", second)["status"], "ATIVA");
    EXPECT_EQ(stub.Charge("cobv", second)["valor"]["original"], "200.00");
    const billing::TQrCodePIX& loc = t.GerarLocationPix();
    EXPECT_FALSE(loc.QrCode.empty());

    pix::PixItauHosts() = savedHosts;
    pix::PixHttpSettings() = savedHttp;
    fs::remove_all(pki.dir);
}
