#pragma once
// Every answer of the transport-management service is a result envelope whose Status tells
// whether the service did what was asked: a refusal arrives inside a successful SOAP answer.
// ConferirRetorno turns it into an error, so that no caller takes it for success.
#include "rtl/errors.h"

#include <memory>
#include <string>

namespace tms {

// The service answered, but did not do what was asked (Status false or missing).
class ERetornoServico : public rtl::Exception {
public:
    ERetornoServico(const std::string& mensagem, int codigoMensagem, const std::string& dataRetorno);
    std::string Mensagem; // the service's text, empty when it sent none
    int CodigoMensagem;   // 0 when the answer carried none
    std::string DataRetorno;
};

// Hands the envelope back when its Status is true; raises ERetornoServico otherwise.
template <class Envelope>
const Envelope& ConferirRetorno(const Envelope& retorno)
{
    if (!retorno.Status_Specified() || !retorno.Status())
        throw ERetornoServico(retorno.Mensagem(), retorno.CodigoMensagem_Specified() ? retorno.CodigoMensagem() : 0,
                              retorno.DataRetorno());
    return retorno;
}

// The same for an envelope as a call returns it; an answer without one is a failure too.
template <class Envelope>
std::unique_ptr<Envelope> ConferirRetorno(std::unique_ptr<Envelope> retorno)
{
    if (!retorno) throw ERetornoServico({}, 0, {});
    ConferirRetorno(*retorno);
    return retorno;
}

} // namespace tms
