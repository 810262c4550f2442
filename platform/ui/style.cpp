#include "ui/style.h"

#include <iterator>

namespace ui {

QFont DefaultFont()
{
    QFont f("Liberation Sans");
    f.setPixelSize(11);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont GridFont()
{
    QFont f = DefaultFont();
    return f;
}

QIcon GlyphIcon(Glyph g)
{
    // 32 x 32 pictures in the library's resources (glyphs/), scaled to the button's icon size.
    static const char* const kNames[] = {"close",  "new",   "edit",    "delete", "save",   "find",
                                         "filter", "print", "preview", "ok",     "cancel", "export"};
    static_assert(std::size(kNames) == size_t(Glyph::Export) + 1);
    return QIcon(QStringLiteral(":/glyphs/%1.png").arg(QLatin1String(kNames[size_t(g)])));
}

} // namespace ui
