/*
 * Encodes a text as a QR symbol with libqrencode and copies its modules into a one-bit image with
 * a white border, raising an exception when no symbol can be made.
 */
#include "qrcode.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "rtl/errors.h"

namespace billing {

QImage ImagemQrCode(std::string_view texto)
{
    // Cleared so that an older error is not reported as the cause.
    errno = 0;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(int(texto.size()), reinterpret_cast<const unsigned char*>(texto.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!qr) {
        const int erro = errno;
        throw rtl::Exception("Não foi possível gerar o QR Code do PIX" +
                             (erro ? std::string(": ") + std::strerror(erro) : std::string()));
    }
    const int n = qr->width;
    QImage img(n + 2, n + 2, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    // The lowest bit of each module's byte is its colour; adding 1 to both coordinates skips the
    // border.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (qr->data[y * n + x] & 1) img.setPixel(x + 1, y + 1, 1);
    return img;
}

} // namespace billing
