// Writes and reads a document/literal answer of 20,000 records (about 12 MB) through the SOAP
// run time, beside bare scans of the same bytes, with the peak memory of reading it.
#include "SoapBench.soap.h"

#include "soap/envelope.h"

#include "soap_timing.h"

int main(int argc, char** argv)
{
    using namespace SoapBench;
    constexpr int kRecords = 20000;
    // Both lambdas use this one entry, the first method of the interface, so the message written
    // and the message read follow the same description.
    const soap::MethodInfo& method = IBench::Info().methods[0];
    bench::AnswerBench b;
    b.items = "records";
    b.expected = kRecords;
    b.registerTypes = [] { SoapBench::Initialization(); };
    // Every value is fixed or derived from i, so repeated runs write the same records. The
    // remainders make some fields repeat, such as 40 issuers and 4 situations.
    b.write = [&] {
        ArrayOfRegistro lista;
        for (int i = 0; i < kRecords; ++i) {
            auto r = std::make_unique<Registro>();
            r->SetCodigo(i);
            r->SetDescricao("Bovinos para abate, lote " + std::to_string(i));
            r->SetEmitente("Frigorífico Vale - " + std::to_string(i % 40));
            r->SetDestinatario("Carnes São João S.A.");
            r->SetCidade("Cuiabá");
            r->SetUF("MT");
            (void)r->SetPeso(std::make_unique<soap::TXSDecimal>(std::to_string(12000 + i) + ".375"));
            (void)r->SetValor(std::make_unique<soap::TXSDecimal>(std::to_string(250000 + i * 3) + ".10"));
            (void)r->SetEmissao(std::make_unique<soap::TXSDateTime>("2024-05-06T07:08:09.123-04:00"));
            r->SetAtivo(i % 2 == 0);
            r->SetSituacao(Situacao(i % 4));
            r->SetObservacao("Refrigerado, 0 a 4 graus");
            r->SetPlaca("QBX" + std::to_string(1000 + i % 9000));
            r->SetMotorista("José da Silva Pereira");
            // The base is beyond 32 bits, hence the LL suffix, and the field is exercised with
            // 15-digit numbers.
            r->SetProtocolo(135240000000000LL + i);
            lista.Add(std::move(r));
        }
        const soap::InValue args[] = {soap::In(static_cast<const soap::ArrayBase&>(lista))};
        return soap::BuildRequest(soap::InvRegistry().Entry(IBench::Info()), method, args);
    };
    // Returns the count only if all records came back and the last one still has its accented
    // driver name. Otherwise it returns -1, which can't equal expected, so Run ends with a failure
    // code. The parsed records are freed before the lambda returns, so the measured time includes
    // that.
    b.read = [&](std::string_view bytes) {
        soap::CallResult result =
            soap::ParseResponse(bytes, "utf-8", soap::InvRegistry().Entry(IBench::Info()), method);
        ArrayOfRegistro back = soap::Take<ArrayOfRegistro>(result.result);
        const bool right = back.Count() == kRecords && back[kRecords - 1]->Motorista() == "José da Silva Pereira";
        return right ? back.Count() : -1;
    };
    // Run calls registerTypes before it calls write or read, which both look up the registry.
    return bench::Run(argc, argv, b);
}
