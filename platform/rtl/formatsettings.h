#pragma once
#include <string>

namespace rtl {

// Locale-dependent formats; Brazilian defaults. The module sets ShortDateFormat at load.
struct FormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
};

// The process-wide settings (single user-interface thread).
FormatSettings& formatSettings();

} // namespace rtl
