#pragma once
// Reading and writing the monitoring service's JSON: members keep their order, and a member
// of an unexpected type or an answer of the wrong shape raises an error that says so.
#include <nlohmann/json.hpp>

#include <string>

namespace niceplanet {

using Json = nlohmann::ordered_json;

// Compact text; bytes that are not UTF-8 are replaced rather than refused.
std::string Texto(const Json& valor);

// The answer parsed; raises rtl::Exception when it is empty or not JSON, rtl::EJsonProfundo
// when it nests too deep.
Json Analisa(const std::string& resposta);
// The answer as an object, or as an array; another JSON value raises the invalid-type error.
Json Objeto(const std::string& resposta);
Json Lista(const std::string& resposta);
// A member that must be an object, or an array; raises on another type or when absent.
const Json& MembroObjeto(const Json& objeto, const char* nome);
const Json& MembroLista(const Json& objeto, const char* nome);
// The first element of an array, which must be an object; raises when the array is empty.
const Json& Primeiro(const Json& lista);

bool Tem(const Json& objeto, const char* nome);
// A string member; absent reads as empty.
std::string LeTexto(const Json& objeto, const char* nome);
// A number member written in decimal; absent reads as "0".
std::string LeNumero(const Json& objeto, const char* nome);
// A Boolean member; absent reads as false.
bool LeLogico(const Json& objeto, const char* nome);
// Any scalar as text (numbers as the run-time writes them, null as empty); raises for an
// object or an array.
std::string ComoTexto(const Json& valor);

// {"status":"error","message":<mensagem>}: what a sender puts out for a failure.
std::string ErroEnvio(const std::string& mensagem);

} // namespace niceplanet
