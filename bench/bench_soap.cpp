// Writes and reads a document/literal answer of 20,000 records (about 10 MB) through the SOAP
// run time, and scans the same bytes with the bare XML reader, in MB/s.
#include "SoapBench.soap.h"

#include "soap/envelope.h"

#include "soap_timing.h"

#include <cstdio>

int main()
{
    using namespace SoapBench;
    SoapBench::Initialization();
    constexpr int kRecords = 20000;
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
        r->SetProtocolo(135240000000000LL + i);
        lista.Add(std::move(r));
    }

    const soap::InterfaceEntry& entry = soap::InvRegistry().Entry(IBench::Info());
    const soap::MethodInfo& method = IBench::Info().methods[0];
    const soap::InValue args[] = {soap::In(static_cast<const soap::ArrayBase&>(lista))};
    std::string bytes;
    const double write = bench::bestSeconds([&] { bytes = soap::BuildRequest(entry, method, args); }, 3);
    const QByteArray data = QByteArray::fromStdString(bytes);
    const double mb = double(bytes.size()) / (1024.0 * 1024.0);

    size_t tokens = 0;
    const double scan = bench::bestSeconds([&] { tokens = bench::scanTokens(data); }, 5);
    int count = 0;
    const double read = bench::bestSeconds(
        [&] {
            soap::CallResult result = soap::ParseResponse(data, "utf-8", entry, method);
            ArrayOfRegistro back = soap::Take<ArrayOfRegistro>(result.result);
            count = back.Count();
        },
        5);

    std::printf("answer: %d records, %.2f MB, %zu tokens\n", count, mb, tokens);
    std::printf("bare token scan (QXmlStreamReader): %8.1f MB/s\n", mb / scan);
    std::printf("run time, read into contracts:      %8.1f MB/s  (%.2fx the scan's time)\n", mb / read, read / scan);
    std::printf("run time, write from contracts:     %8.1f MB/s  (%.2fx the scan's time)\n", mb / write, write / scan);
    return count == kRecords ? 0 : 1;
}
