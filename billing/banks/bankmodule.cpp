/*
 * Turns a bank unit's description into a class whose operations are published by name. The slip
 * formatter is wrapped so that a bank returns optional texts while callers keep passing five
 * strings to fill. The file operations follow the module's arquivos value: they answer false,
 * raise a prepared message, or run the bank's own functions.
 */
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

void Sobrepor(const std::optional<std::string>& texto, std::string& destino)
{
    if (texto) destino = *texto;
}

} // namespace

// Takes the module by value because its functions are moved into the class; codigo and nome are
// only copied, as the messages below still need them.
BankClass CriarClasseBanco(BancoModulo modulo)
{
    BankClass cls("TqvBanco" + modulo.codigo);
    cls.Publish<GetNomeBancoFn>("GetNomeBanco", [nome = modulo.nome] { return nome; });
    cls.Publish<CalcularDigitoNossoNumeroFn>("CalcularDigitoNossoNumero", std::move(modulo.calcularDigitoNossoNumero));
    cls.Publish<GetCampoLivreCodigoBarraFn>("GetCampoLivreCodigoBarra", std::move(modulo.getCampoLivreCodigoBarra));
    // A module without a formatter publishes no FormatarBoleto at all, instead of one that would
    // throw on an empty std::function.
    if (modulo.formatarBoleto) {
        cls.Publish<FormatarBoletoFn>(
            "FormatarBoleto",
            [formatar = std::move(modulo.formatarBoleto)](const TqvTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                                          std::string& ANossoNumero, std::string& ACarteira,
                                                          std::string& AEspecieDocumento, std::string& AUsoBanco) {
                // Everything is computed before the first text is written: a digit that
                // raises leaves the caller's five texts as they were.
                const TextosBoleto textos = formatar(ATitulo);
                Sobrepor(textos.AgenciaCodigoCedente, AAgenciaCodigoCedente);
                Sobrepor(textos.NossoNumero, ANossoNumero);
                Sobrepor(textos.Carteira, ACarteira);
                Sobrepor(textos.EspecieDocumento, AEspecieDocumento);
                Sobrepor(textos.UsoBanco, AUsoBanco);
            });
    }

    const std::string& codigo = modulo.codigo;
    const std::string& nome = modulo.nome;
    switch (modulo.arquivos) {
    case ArquivosBanco::NaoGera:
        cls.Publish<GerarRemessaFn>("GerarRemessa", [](TqvCobranca&, rtl::TStringList&) { return false; });
        cls.Publish<LerRetornoFn>("LerRetorno", [](TqvCobranca&, rtl::TStringList&) { return false; });
        break;
    case ArquivosBanco::Recusa:
    case ArquivosBanco::RecusaRetornoRemessa: {
        // The texts are built once here and captured by copy: codigo and nome refer to the
        // parameter, which is gone when the published operations run.
        const std::string remessa = Mensagem("Geração de arquivo remessa não está disponível", codigo, nome);
        const std::string retorno =
            Mensagem(modulo.arquivos == ArquivosBanco::Recusa ? "Processamento de arquivo retorno não está disponível"
                                                              : "Processamento de arquivo remessa não está disponível",
                     codigo, nome);
        // The explicit bool is required, since a body that only throws would be deduced as void.
        cls.Publish<GerarRemessaFn>(
            "GerarRemessa", [remessa](TqvCobranca&, rtl::TStringList&) -> bool { throw rtl::Exception(remessa); });
        cls.Publish<LerRetornoFn>(
            "LerRetorno", [retorno](TqvCobranca&, rtl::TStringList&) -> bool { throw rtl::Exception(retorno); });
        break;
    }
    // Only this case reads gerarRemessa and lerRetorno, so other modules can leave them at their
    // empty defaults.
    case ArquivosBanco::Cnab:
        cls.Publish<GerarRemessaFn>("GerarRemessa", std::move(modulo.gerarRemessa));
        cls.Publish<LerRetornoFn>("LerRetorno", std::move(modulo.lerRetorno));
        break;
    }
    return cls;
}

} // namespace billing::banks
