#include "bankmodule.h"

#include "billing/cobranca.h"
#include "rtl/errors.h"
#include "rtl/stringlist.h"

namespace billing::banks {

namespace {

std::string Mensagem(std::string texto, const std::string& codigo, const std::string& nome)
{
    return texto + " para o banco " + codigo + " - " + nome;
}

} // namespace

BankClass CriarClasseBanco(BancoModulo modulo)
{
    BankClass cls("TqvBanco" + modulo.codigo);
    cls.Publish<GetNomeBancoFn>("GetNomeBanco", [nome = modulo.nome] { return nome; });
    cls.Publish<CalcularDigitoNossoNumeroFn>("CalcularDigitoNossoNumero", std::move(modulo.calcularDigitoNossoNumero));
    cls.Publish<GetCampoLivreCodigoBarraFn>("GetCampoLivreCodigoBarra", std::move(modulo.getCampoLivreCodigoBarra));

    const std::string& codigo = modulo.codigo;
    const std::string& nome = modulo.nome;
    switch (modulo.arquivos) {
    case ArquivosBanco::NaoGera:
        cls.Publish<GerarRemessaFn>("GerarRemessa", [](TqvCobranca&, rtl::TStringList&) { return false; });
        cls.Publish<LerRetornoFn>("LerRetorno", [](TqvCobranca&, rtl::TStringList&) { return false; });
        break;
    case ArquivosBanco::Recusa:
    case ArquivosBanco::RecusaRetornoRemessa: {
        const std::string remessa = Mensagem("Geração de arquivo remessa não está disponível", codigo, nome);
        const std::string retorno =
            Mensagem(modulo.arquivos == ArquivosBanco::Recusa ? "Processamento de arquivo retorno não está disponível"
                                                              : "Processamento de arquivo remessa não está disponível",
                     codigo, nome);
        cls.Publish<GerarRemessaFn>(
            "GerarRemessa", [remessa](TqvCobranca&, rtl::TStringList&) -> bool { throw rtl::Exception(remessa); });
        cls.Publish<LerRetornoFn>(
            "LerRetorno", [retorno](TqvCobranca&, rtl::TStringList&) -> bool { throw rtl::Exception(retorno); });
        break;
    }
    case ArquivosBanco::Cnab:
        cls.Publish<GerarRemessaFn>("GerarRemessa", std::move(modulo.gerarRemessa));
        cls.Publish<LerRetornoFn>("LerRetorno", std::move(modulo.lerRetorno));
        break;
    }
    return cls;
}

} // namespace billing::banks
