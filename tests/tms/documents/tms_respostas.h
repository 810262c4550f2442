#pragma once
// Answers as the transport-management service writes them, for the loopback stand-in.
#include "tms_fixture.h"

#include <string>

namespace tmstest {

// The result's members in the envelope's namespace (prefix a), xsi as prefix i.
inline std::string Answer(const std::string& operation, const std::string& result)
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + operation +
           "Response xmlns=\"" + kService + "\"><" + operation + "Result xmlns:a=\"" + Dc("VIZ.WebService") +
           "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + result + "</" + operation + "Result></" +
           operation + "Response></s:Body></s:Envelope>";
}

// A whole result envelope around its Objeto element.
inline std::string Envelope(const std::string& objeto, bool status = true)
{
    return "<a:CodigoMensagem>200</a:CodigoMensagem><a:DataRetorno>18/12/2025 10:15:00</a:DataRetorno>"
           "<a:Mensagem i:nil=\"true\"/>" +
           objeto + "<a:Status>" + (status ? "true" : "false") + "</a:Status>";
}

} // namespace tmstest
