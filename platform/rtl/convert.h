#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// Integers: optional blanks before, optional sign, decimal digits (or '$' hex). Raise EConvertError.
int StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
int StrToIntDef(std::string_view text, int fallback);
bool TryStrToInt(std::string_view text, int& out);
bool TryStrToInt64(std::string_view text, int64_t& out);

// Floats use the decimal separator of the format settings; blanks around are allowed.
double StrToFloat(std::string_view text);
double StrToFloatDef(std::string_view text, double fallback);
bool TryStrToFloat(std::string_view text, double& out);

std::string IntToStr(int64_t value);
// General format, 15 significant digits, no trailing zeros, the settings' decimal separator.
std::string FloatToStr(double value);
// Picture formats: sections split by ';' (positive;negative;zero), '0' and '#' digit places,
// '.' decimal point, ',' thousands, quoted literals, other characters copied.
// Ties are rounded away from zero, on the value's 18 significant digits.
std::string FormatFloat(std::string_view format, double value);
// Zero-padded integer of at least `width` digits ("%.*d").
std::string ZeroPad(int64_t value, int width);

} // namespace rtl
