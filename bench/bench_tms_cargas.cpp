// The loads endpoint's largest answer: 20,000 loads (CargaIntegracao, each with its parties,
// places, vehicle, drivers, values and dates) in the result envelope of BuscarCarga, written
// from contracts and read back into them through the SOAP run time, beside a bare token scan
// of the same bytes with Qt's and libxml2's readers, in MB/s, and the peak memory of reading it.
#include "TMSCargas.soap.h"

#include "soap/envelope.h"
#include "soap/xml.h"

#include "soap_timing.h"

#include <cstdio>
#include <cstring>

namespace {

namespace odv = tms::Dominio::ObjetosDeValor;
namespace wsc = odv::WebService::Carga;
namespace pessoas = odv::Embarcador::Pessoas;
namespace carga = odv::Embarcador::Carga;

// Also the offset between the two seal numbers of a load, see Load.
constexpr int kLoads = 20000;

// Takes the number as text, so the digits reach the decimal type without passing through a double.
std::unique_ptr<soap::TXSDecimal> Decimal(const std::string& text) { return std::make_unique<soap::TXSDecimal>(text); }

// Builds an address whose road kilometre and postal code vary with i. For i = 750 they are km 150
// (100 + 50) and 78098-850. The remainder by 900 plus 100 stays within 100 to 999, so the postal
// code keeps its length.
std::unique_ptr<odv::Embarcador::Localidade::Endereco> Endereco(const std::string& cidade, int i)
{
    auto e = std::make_unique<odv::Embarcador::Localidade::Endereco>();
    e->SetLogradouro("Rodovia BR-163, km " + std::to_string(100 + i % 700));
    e->SetBairro("Distrito Industrial");
    e->SetCEP("78098-" + std::to_string(100 + i % 900));
    e->SetUF("MT");
    auto l = std::make_unique<odv::Localidade>();
    l->SetDescricao(cidade);
    l->SetIBGE(5103403);
    l->SetSiglaUF("MT");
    (void)e->SetCidade(std::move(l));
    return e;
}

// Builds a party with one of 500 integration codes. The city is fixed to "Cuiabá", the value that
// the read check in main looks for in the last load's sender.
std::unique_ptr<pessoas::Pessoa> Pessoa(const std::string& nome, const std::string& documento, int i)
{
    auto p = std::make_unique<pessoas::Pessoa>();
    p->SetRazaoSocial(nome);
    // The first word of the name: "Carnes São João S.A." gives "Carnes". A name without a blank is
    // taken whole, because find then returns npos.
    p->SetNomeFantasia(nome.substr(0, nome.find(' ')));
    p->SetCPFCNPJ(documento);
    p->SetCodigoIntegracao("CLI-" + std::to_string(i % 500));
    (void)p->SetEndereco(Endereco("Cuiabá", i));
    return p;
}

// Builds load number i from fixed texts and from i alone, so each timed write produces the same
// answer. The nested objects are filled first and then moved into the load, which leaves the local
// pointers empty.
std::unique_ptr<wsc::CargaIntegracao> Load(int i)
{
    auto c = std::make_unique<wsc::CargaIntegracao>();
    c->SetNumeroCarga("CG-2025-" + std::to_string(100000 + i));
    c->SetNumeroPedidoEmbarcador("PE-" + std::to_string(500000 + i));
    c->SetProtocoloCarga(900000 + i);
    c->SetProtocoloPedido(1900000 + i);
    c->SetProtocoloCotacao(135240000000000LL + i);
    // The minutes run from 10 to 59, so they need no zero padding and remain a valid time.
    c->SetDataCriacaoCarga("18/12/2025 08:" + std::to_string(10 + i % 50));
    c->SetDataPrevisaoEntrega("20/12/2025 14:00");
    c->SetObservacao("Carne bovina resfriada, manter entre 0 e 4 graus");
    c->SetTemperatura("0 a 4");
    c->SetContemCargaRefrigerada(true);
    c->SetCargaPaletizada(i % 2 == 0);
    c->SetNumeroPaletes(22);
    c->SetQuantidadeVolumes(880 + i % 40);
    // Cycles through the enumeration values 0 to 5.
    c->SetSituacaoCarga(odv::Embarcador::Enumeradores::SituacaoCarga(i % 6));
    (void)c->SetPesoBruto(Decimal(std::to_string(24000 + i % 900) + ".350"));
    (void)c->SetPesoLiquido(Decimal(std::to_string(23000 + i % 900) + ".125"));
    (void)c->SetValorTotalPedido(Decimal(std::to_string(410000 + i * 7) + ".90"));
    (void)c->SetDistancia(Decimal("687.4"));
    (void)c->SetRemetente(Pessoa("Frigorífico Vale do Rio Ltda", "12345678000190", i));
    (void)c->SetDestinatario(Pessoa("Carnes São João S.A.", "98765432000110", i + 1));
    (void)c->SetOrigem(Endereco("Várzea Grande", i));
    (void)c->SetDestino(Endereco("Rondonópolis", i + 7));
    auto v = std::make_unique<odv::Embarcador::Frota::Veiculo>();
    v->SetPlaca("QBX" + std::to_string(1000 + i % 9000));
    // Eleven digits, more than 32 bits can hold, hence the LL suffix.
    v->SetRenavam(std::to_string(10000000000LL + i));
    (void)c->SetVeiculo(std::move(v));
    carga::ArrayOfMotorista motoristas;
    auto m = std::make_unique<carga::Motorista>();
    m->SetNome("José da Silva Pereira");
    // Nine fixed digits and a number from 10 to 98, so the document has eleven digits for any i.
    m->SetCPF("123456789" + std::to_string(10 + i % 89));
    motoristas.Add(std::move(m));
    (void)c->SetMotoristas(std::move(motoristas));
    // Two seals per load, different across the whole answer: load 5 gets L-5 and L-20005, and the
    // second series starts where the first ends.
    tms::Arrays::ArrayOfstring lacres;
    lacres.Add("L-" + std::to_string(i));
    lacres.Add("L-" + std::to_string(i + kLoads));
    (void)c->SetLacres(std::move(lacres));
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    using Retorno = tms::VIZ::WebService::RetornoOfArrayOfCargaIntegracaoVQbIXuKl;
    // Found by name, so the position of the operation within the interface does not matter.
    const soap::MethodInfo* method = nullptr;
    for (const soap::MethodInfo& m : TMSCargas::ICargas::Info().methods)
        if (std::strcmp(m.name, "BuscarCarga") == 0) method = &m;
    bench::AnswerBench b;
    b.items = "loads";
    b.expected = kLoads;
    b.registerTypes = [] { TMSCargas::Initialization(); };
    // Builds the contracts and writes them on each call, so the write time that Run reports covers
    // both.
    b.write = [&] {
        Retorno answer;
        wsc::ArrayOfCargaIntegracao cargas;
        for (int i = 0; i < kLoads; ++i) cargas.Add(Load(i));
        (void)answer.SetObjeto(std::move(cargas));
        answer.SetStatus(true);
        answer.SetCodigoMensagem(200);
        answer.SetDataRetorno("18/12/2025 10:15:00");
        // The answer as the service sends it: the result element inside the operation's
        // response, written by the run time's message writer (namespaces declared once, at the top).
        const soap::ParamInfo response[] = {
            {"BuscarCargaResult", {soap::Kind::Contract, &answer.Type()}, soap::ParamDir::In}};
        // Describes the response as if it were an operation with one input parameter. BuildRequest
        // can then write it, while read parses the same bytes with the real method's description.
        const soap::MethodInfo writer{"BuscarCargaResponse", response, {}};
        // Holds a pointer to answer, which therefore has to stay alive until BuildRequest returns.
        const soap::InValue args[] = {soap::In(static_cast<const soap::TRemotable*>(&answer))};
        return soap::BuildRequest(soap::InvRegistry().Entry(TMSCargas::ICargas::Info()), writer, args);
    };
    b.read = [&](std::string_view bytes) {
        soap::CallResult result =
            soap::ParseResponse(bytes, "utf-8", soap::InvRegistry().Entry(TMSCargas::ICargas::Info()), *method);
        // back owns the whole tree of loads, which is freed when the lambda ends and so counts in
        // the read time.
        auto back = soap::Take<std::unique_ptr<Retorno>>(result.result);
        const int count = back->Objeto().Count();
        // The count is compared first, so the index is formed only when there are exactly kLoads
        // loads. The chain then reaches a text four objects deep in the last one; a mismatch
        // yields -1, which Run treats as failure.
        const bool right =
            count == kLoads && back->Objeto()[count - 1]->Remetente()->Endereco()->Cidade()->Descricao() == "Cuiabá";
        return right ? count : -1;
    };
    return bench::Run(argc, argv, b);
}
