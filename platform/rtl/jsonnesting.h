#pragma once
// JSON from outside is read by libraries that walk nested values recursively (writing a value
// back as text, copying it): a text of deeply nested arrays would exhaust the stack. Every
// reader of outside JSON checks the nesting first.
#include "rtl/errors.h"

#include <string_view>

namespace rtl {

// Deeper than any answer a service sends; far below what the stack can take.
constexpr int kJsonNiveisMaximos = 128;

// The text nests arrays and objects deeper than that.
class EJsonProfundo : public Exception {
public:
    using Exception::Exception;
};

// Whether the text opens more than `limite` arrays and objects inside one another; brackets
// inside strings do not count. Reads the text once, without parsing it.
bool JsonProfundoDemais(std::string_view texto, int limite = kJsonNiveisMaximos);
// Raises EJsonProfundo, saying so, when the text is too deep.
void ConfereNiveisJson(std::string_view texto, int limite = kJsonNiveisMaximos);

} // namespace rtl
