/*
 * Hands out an IKPXCep proxy bound to a SOAP transport, using the address passed in or, when that
 * is empty, one built from an environment variable.
 */
#include "property/WS_CEP.h"

#include "rtl/errors.h"

#include <cstdlib>

namespace WS_CEP {

std::string ServidorDataModule()
{
    const char* v = std::getenv("VORDA_DATAMODULE_URL");
    // An unset variable counts as an empty one, and a value of slashes alone also ends up empty
    // and throws.
    std::string url = v ? v : "";
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.empty())
        throw rtl::Exception("O endereço do servidor de dados (VORDA_DATAMODULE_URL) não está configurado.");
    return url;
}

std::shared_ptr<IKPXCep> GetIKPXCep(bool UseWSDL, const std::string& Addr, soap::THTTPRIO* HTTPRIO)
{
    std::string addr = Addr;
    if (addr.empty()) addr = ServidorDataModule() + (UseWSDL ? kWsdlPath : kSoapPath);
    // A transport passed in is borrowed and configured in place; otherwise a new one is created.
    std::shared_ptr<soap::THTTPRIO> rio = HTTPRIO ? soap::Borrow(*HTTPRIO) : std::make_shared<soap::THTTPRIO>();
    if (UseWSDL) {
        rio->WSDLLocation = addr;
        rio->Service = kWsdlService;
        rio->Port = kWsdlPort;
    } else {
        rio->URL = addr;
    }
    return IKPXCep::Bind(std::move(rio));
}

} // namespace WS_CEP
