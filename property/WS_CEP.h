#pragma once
// The postal-code service of the data-module server: the interface IKPXCep, CepStruct and
// CepStructArray (generated from WS_CEP.soap), and the factory that binds the interface.
#include "WS_CEP.soap.h"

#include <memory>
#include <string>

namespace WS_CEP {

// Paths of the service on the data-module server.
inline constexpr const char* kSoapPath = "/WS/ConsultaCepWS.dll/soap/IKPXCep";
inline constexpr const char* kWsdlPath = "/WS/ConsultaCepWS.dll/wsdl/IKPXCep";
inline constexpr const char* kWsdlService = "IKPXCepservice";
inline constexpr const char* kWsdlPort = "IKPXCepPort";

// The data-module server's address (scheme, host and port, as "http://server:8080"): the
// module setting VORDA_DATAMODULE_URL. Raises rtl::Exception when it is not set.
std::string ServidorDataModule();

// The interface bound to Addr, or with an empty Addr to the service's SOAP endpoint (its WSDL
// document when UseWSDL). Without HTTPRIO the proxy makes its own transport and frees it with
// itself; a given HTTPRIO stays the caller's and must outlive the proxy.
std::shared_ptr<IKPXCep> GetIKPXCep(bool UseWSDL = false, const std::string& Addr = {},
                                    soap::THTTPRIO* HTTPRIO = nullptr);

} // namespace WS_CEP
