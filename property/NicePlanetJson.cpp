/*
 * Parses the service's answers and reads values out of them, checking types on the way, so that a
 * wrong shape raises an error in Portuguese naming what was found and what was expected. Analisa
 * does the parsing, Objeto and Lista fix the outer shape, and the member readers work on the
 * resulting tree. MembroObjeto, MembroLista and Primeiro return references into that tree, so the
 * parsed value must outlive what they return.
 */
#include "property/NicePlanetJson.h"

#include "rtl/errors.h"
#include "rtl/jsonnesting.h"
#include "rtl/strings.h"
#include "rtl/variant.h"

#include <cmath>

namespace niceplanet {

namespace {

const char* NomeTipo(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::string:
        return "texto";
    case Json::value_t::boolean:
        return "lógico";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "número";
    case Json::value_t::object:
        return "objeto";
    case Json::value_t::array:
        return "lista";
    case Json::value_t::null:
        return "nulo";
    default:
        return "inválido";
    }
}

// Being noreturn, it lets LeNumero and ComoTexto end in this call without returning a value.
[[noreturn]] void TipoInvalido(const std::string& onde, const Json& v, const char* esperado)
{
    throw rtl::Exception("Tipo inválido no retorno do serviço: " + onde + " é " + NomeTipo(v) + ", esperado " +
                         esperado + ".");
}

std::string Membro(const char* nome) { return std::string("o membro \"") + nome + "\""; }

// Enough of a bad answer to recognise it in a message.
const Json& ComoObjeto(const Json& objeto)
{
    // On a value that is not an object, find gives end(), so without this check LeTexto would read
    // a list as an absent member and return its default.
    if (!objeto.is_object()) TipoInvalido("o elemento", objeto, "objeto");
    return objeto;
}

std::string Trecho(const std::string& texto)
{
    // The limit counts bytes: 200 pass unchanged, 201 come out as the first 200 followed by the
    // dots.
    constexpr size_t kMaximo = 200;
    return texto.size() <= kMaximo ? texto : texto.substr(0, kMaximo) + "...";
}

} // namespace

std::string Texto(const Json& valor) { return valor.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json Analisa(const std::string& resposta)
{
    if (rtl::Trim(resposta).empty()) throw rtl::Exception("O serviço não retornou conteúdo.");
    // Nesting is checked on the raw text, before the parser builds a tree from it.
    rtl::ConfereNiveisJson(resposta);
    try {
        return Json::parse(resposta);
    } catch (const Json::parse_error&) {
        throw rtl::Exception("O retorno do serviço não é um JSON válido: " + Trecho(resposta));
    }
}

Json Objeto(const std::string& resposta)
{
    Json v = Analisa(resposta);
    if (!v.is_object()) TipoInvalido("o retorno", v, "objeto");
    return v;
}

Json Lista(const std::string& resposta)
{
    Json v = Analisa(resposta);
    if (!v.is_array()) TipoInvalido("o retorno", v, "lista");
    return v;
}

const Json& MembroObjeto(const Json& objeto, const char* nome)
{
    ComoObjeto(objeto);
    auto it = objeto.find(nome);
    if (it == objeto.end()) throw rtl::Exception("O retorno do serviço não tem " + Membro(nome) + ".");
    // A null member is present, so it fails here as "nulo" and not above as missing.
    if (!it->is_object()) TipoInvalido(Membro(nome), *it, "objeto");
    return *it;
}

const Json& MembroLista(const Json& objeto, const char* nome)
{
    ComoObjeto(objeto);
    auto it = objeto.find(nome);
    if (it == objeto.end()) throw rtl::Exception("O retorno do serviço não tem " + Membro(nome) + ".");
    if (!it->is_array()) TipoInvalido(Membro(nome), *it, "lista");
    return *it;
}

const Json& Primeiro(const Json& lista)
{
    // A JSON null also counts as empty and gets this message.
    if (lista.empty()) throw rtl::Exception("O serviço retornou uma lista vazia.");
    const Json& primeiro = lista.front();
    if (!primeiro.is_object()) TipoInvalido("o primeiro elemento", primeiro, "objeto");
    return primeiro;
}

// True for a member that holds null too, so presence does not mean that LeTexto or LeNumero will
// accept it.
bool Tem(const Json& objeto, const char* nome) { return objeto.contains(nome); }

std::string LeTexto(const Json& objeto, const char* nome)
{
    ComoObjeto(objeto);
    auto it = objeto.find(nome);
    // Only absence gives the default; a member present as null raises the type error below.
    if (it == objeto.end()) return {};
    if (!it->is_string()) TipoInvalido(Membro(nome), *it, "texto");
    return it->get<std::string>();
}

std::string LeNumero(const Json& objeto, const char* nome)
{
    ComoObjeto(objeto);
    auto it = objeto.find(nome);
    if (it == objeto.end()) return "0";
    // Must come before the integer test, which is also true for unsigned values:
    // 18446744073709551615 would otherwise be read as int64_t and come out as -1.
    if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Whole values lose the decimal part: 12.0 gives "12", while 12.5 goes to Texto and stays
        // "12.5". Below 1e15 the conversion to int64_t cannot overflow.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(int64_t(d));
        return Texto(*it);
    }
    TipoInvalido(Membro(nome), *it, "número");
}

bool LeLogico(const Json& objeto, const char* nome)
{
    ComoObjeto(objeto);
    auto it = objeto.find(nome);
    if (it == objeto.end()) return false;
    if (!it->is_boolean()) TipoInvalido(Membro(nome), *it, "lógico");
    return it->get<bool>();
}

std::string ComoTexto(const Json& valor)
{
    switch (valor.type()) {
    case Json::value_t::string:
        return valor.get<std::string>();
    case Json::value_t::null:
        return {};
    case Json::value_t::boolean:
        return rtl::Variant(valor.get<bool>()).toString();
    // The parser stores non-negative integers as unsigned, so they arrive here, including those
    // too large for int64_t.
    case Json::value_t::number_unsigned:
        return std::to_string(valor.get<uint64_t>());
    case Json::value_t::number_integer:
        return rtl::Variant(valor.get<int64_t>()).toString();
    case Json::value_t::number_float:
        return rtl::Variant(valor.get<double>()).toString();
    default:
        TipoInvalido("o valor", valor, "texto, número ou lógico");
    }
}

std::string ErroEnvio(const std::string& mensagem)
{
    // The ordered type keeps status ahead of message, and Texto replaces bytes in mensagem that
    // are not UTF-8, on which a plain dump would throw.
    Json erro = Json::object();
    erro["status"] = "error";
    erro["message"] = mensagem;
    return Texto(erro);
}

} // namespace niceplanet
