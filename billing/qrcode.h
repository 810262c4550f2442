#pragma once
#include <QImage>

#include <string_view>

namespace billing {

// The QR symbol of the bytes of `texto` as they stand (no byte-order mark or other prefix):
// one pixel per module, a quiet zone of one module, dark modules black. Raises
// rtl::Exception when the text does not fit in a symbol.
QImage ImagemQrCode(std::string_view texto);

} // namespace billing
