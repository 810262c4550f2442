/*
 * Builds the text the exception shows: a default sentence replaces an empty message, and a code
 * other than 0 is appended, while Mensagem keeps the service's own text, even when empty.
 */
#include "tms/loads/Retorno.h"

namespace tms {

namespace {

std::string texto(const std::string& mensagem, int codigo)
{
    std::string t = mensagem.empty() ? "O serviço de gestão de transporte não concluiu a operação." : mensagem;
    if (codigo != 0) t += " (código " + std::to_string(codigo) + ")";
    return t;
}

} // namespace

ERetornoServico::ERetornoServico(const std::string& mensagem, int codigoMensagem, const std::string& dataRetorno)
    : rtl::Exception(texto(mensagem, codigoMensagem)), Mensagem(mensagem), CodigoMensagem(codigoMensagem),
      DataRetorno(dataRetorno)
{}

} // namespace tms
