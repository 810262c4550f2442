// SOAP answers read through generated interfaces: the run time's test unit (a document/literal
// interface with every member kind, an rpc/encoded one with in-out and out parameters) and the
// trip risk-management service, as their proxies read them, in either charset; a contract read
// is written out again. A refusal is an error of the run time; any other exception, a crash, a
// leak or undefined behaviour is a fault.
#include "ApisulLog.soap.h"
#include "SoapTeste.soap.h"
#include "fuzz_input.h"

#include "soap/envelope.h"
#include "soap/errors.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const soap::InterfaceInfo*, int>> operacoes;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SoapTeste::Initialization();
    ApisulLog::Initialization();
    for (const soap::InterfaceInfo* i :
         {&SoapTeste::IDocumento::Info(), &SoapTeste::IRpc::Info(), &ApisulLog::ISMP::Info()})
        for (int m = 0; m < int(i->methods.size()); ++m) operacoes.emplace_back(i, m);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Input in = fuzz::Split(data, size);
    const auto& [info, metodo] = operacoes[in.selector % operacoes.size()];
    const soap::InterfaceEntry& entry = soap::InvRegistry().Entry(*info);
    const char* charset = (in.selector / operacoes.size()) % 2 ? "ISO-8859-1" : "utf-8";
    try {
        soap::CallResult r =
            soap::ParseResponse(in.bytes, charset, entry, info->methods[size_t(metodo)]);
        if (const soap::TRemotable* obj = r.result.object()) (void)soap::WriteElement("urn:fuzz", "Resultado", *obj);
    } catch (const rtl::Exception&) {}
    return 0;
}
