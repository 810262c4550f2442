#pragma once
// Answers of the data-module server's postal-code service, as it sends them, for the stand-in
// service of the tests.
#include <string>
#include <vector>

struct Endereco {
    std::string cod_munic, cep, endereco, uf, nome_munic, bairro;
};

// An answer of the data-module server: the array's items as multi-references, as it sends them.
inline std::string Resposta(const std::string& operacao, const std::vector<Endereco>& itens)
{
    std::string refs, corpos;
    for (size_t i = 0; i < itens.size(); ++i) {
        // Ids count from 1, so two entries give the references #1 and #2 and structures with the
        // ids 1 and 2.
        const std::string id = std::to_string(i + 1);
        refs += "<item href=\"#" + id + "\"/>";
        const Endereco& e = itens[i];
        auto campo = [](const char* nome, const std::string& v) {
            return std::string("<") + nome + " xsi:type=\"xsd:string\">" + v + "</" + nome + ">";
        };
        corpos += "<NS2:CepStruct id=\"" + id + "\" xsi:type=\"NS2:CepStruct\">" + campo("cod_munic", e.cod_munic) +
                  campo("cep", e.cep) + campo("endereco", e.endereco) + campo("uf", e.uf) +
                  campo("nome_munic", e.nome_munic) + campo("bairro", e.bairro) + "</NS2:CepStruct>";
    }
    // With no entries the array is declared as CepStruct[0] and stays empty, which is still a
    // successful reply.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:NS2=\"urn:ActionWebService\">"
           "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<NS1:" +
           operacao + "Response xmlns:NS1=\"urn:U_KPX-IKPXCep\">" +
           "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:CepStruct[" + std::to_string(itens.size()) +
           "]\">" + refs + "</return></NS1:" + operacao + "Response>" + corpos + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}
