/*
 * Filters typed characters for numeric edits and reads numbers from loosely typed text, both using
 * the decimal separator of the format settings.
 */
#include "ui/numeric.h"

#include "rtl/convert.h"
#include "rtl/formatsettings.h"

#include <string>

namespace ui {

KeyChar NumericKey(KeyChar k, bool decimals)
{
    if (k < 32 || k == 127) return k;
    if ((k >= '0' && k <= '9') || k == '-' || k == '+') return k;
    const char sep = rtl::formatSettings().DecimalSeparator;
    if (k == ',' || k == '.' || k == KeyChar(static_cast<unsigned char>(sep))) return decimals ? KeyChar(sep) : 0;
    return 0;
}

double NumericValue(std::string_view text)
{
    const char sep = rtl::formatSettings().DecimalSeparator;
    // The leading zero lets a text starting with the separator parse: with "." as separator, "-.5"
    // gives "0.5", then -0.5.
    std::string kept = "0";
    bool separator = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') kept += c;
        else if (c == sep && !separator) {
            separator = true;
            kept += sep;
        }
    }
    if (kept.back() == sep) kept += '0';
    double v = 0;
    if (!rtl::TryStrToFloat(kept, v)) return 0;
    // A lone "-" stays 0, not -0.
    if (kept != "0" && !text.empty() && text.front() == '-') v = -v;
    return v;
}

} // namespace ui
