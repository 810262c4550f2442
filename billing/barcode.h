#pragma once
#include <QImage>
#include <string>

namespace billing {

// The bar code of a slip: 44 digits, shown as a digitable line and as an interleaved 2 of 5 image.
class TqvCobCodBar {
public:
    TqvCobCodBar() = default;
    explicit TqvCobCodBar(std::string codigo) : Codigo(std::move(codigo)) {}

    std::string Codigo;

    // Five fields separated by blanks, with a modulo-10 digit on each of the first three:
    // 54 characters for a 44-digit code.
    std::string LinhaDigitavel() const;
    // A new image, 50 pixels high, 1 pixel per narrow and 3 per wide element; when the code
    // holds a character other than a digit, an image with the word "Erro" instead.
    QImage Imagem() const;
    // Element pattern: "0" narrow, "1" wide, bars at odd positions; "Erro" for a non-digit.
    std::string MontarBarras() const;
};

// General check digit of the 43 digits of a bar code (modulo 11, weights 2 to 9; 0, 1, 10
// and 11 become 1).
std::string DigitoCodigoBarra(std::string_view codigo43);

} // namespace billing
