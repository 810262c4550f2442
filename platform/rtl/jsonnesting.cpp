/*
 * Guards JSON readers against deep nesting in one pass over the raw text, with no parsing.
 * JsonProfundoDemais counts open brackets, and ConfereNiveisJson turns its answer into an
 * exception.
 */
#include "rtl/jsonnesting.h"

#include <string>

namespace rtl {

bool JsonProfundoDemais(std::string_view texto, int limite)
{
    int nivel = 0;
    bool emTexto = false, escapado = false;
    for (const char c : texto) {
        if (emTexto) {
            // An escaped quote must not end the string, or brackets after it would count.
            if (escapado) escapado = false;
            else if (c == '\\') escapado = true;
            else if (c == '"') emTexto = false;
        } else if (c == '"') {
            emTexto = true;
        } else if (c == '[' || c == '{') {
            // With limite 2, "[[[" stops at the third bracket.
            if (++nivel > limite) return true;
        } else if ((c == ']' || c == '}') && nivel > 0) {
            --nivel;
        }
    }
    return false;
}

void ConfereNiveisJson(std::string_view texto, int limite)
{
    if (JsonProfundoDemais(texto, limite))
        throw EJsonProfundo("JSON recusado: tem mais de " + std::to_string(limite) +
                            " níveis de listas e objetos, um dentro do outro.");
}

} // namespace rtl
