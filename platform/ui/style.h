#pragma once
#include <QColor>
#include <QFont>
#include <QIcon>

namespace ui {

// The look of the module's windows: a clean 8-point sans face (the layouts' Verdana -11),
// the classic desktop colours.
QFont DefaultFont();
QFont GridFont();
inline QColor clBtnFace() { return QColor(0xF0, 0xF0, 0xF0); }
inline QColor clWindow() { return QColor(Qt::white); }
inline QColor clWhite() { return QColor(Qt::white); }
inline QColor clNavy() { return QColor(0x00, 0x00, 0x80); }
inline QColor clRed() { return QColor(0xFF, 0x00, 0x00); }
inline QColor clBlack() { return QColor(Qt::black); }
inline QColor clHighlight() { return QColor(0x33, 0x99, 0xFF); }
inline QColor clGridLine() { return QColor(0xD4, 0xD0, 0xC8); }

// The glyphs of the framework's tool-bar buttons, pictures in the library's resources.
enum class Glyph { Close, New, Edit, Delete, Save, Find, Filter, Print, Preview, Ok, Cancel, Export };
QIcon GlyphIcon(Glyph g);

} // namespace ui
