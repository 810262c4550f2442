#include "ui/style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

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
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2); // drawn on a 16 x 16 grid, kept sharp on high-density screens
    const QColor ink(0x30, 0x30, 0x30), blue(0x1F, 0x5F, 0xBF), red(0xC0, 0x20, 0x20), green(0x20, 0x90, 0x30);
    QPen pen(ink, 1.2);
    p.setPen(pen);
    switch (g) {
    case Glyph::Close: { // a door with an arrow leaving it
        p.setBrush(QColor(0xD9, 0xB3, 0x80));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(red, 1.8));
        p.drawLine(QPointF(8, 8), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 5.5), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 10.5), QPointF(14, 8));
        break;
    }
    case Glyph::New: {
        p.setBrush(Qt::white);
        QPainterPath path;
        path.moveTo(3.5, 1.5);
        path.lineTo(10, 1.5);
        path.lineTo(13, 4.5);
        path.lineTo(13, 14.5);
        path.lineTo(3.5, 14.5);
        path.closeSubpath();
        p.drawPath(path);
        p.setPen(QPen(green, 1.8));
        p.drawLine(QPointF(8.5, 7), QPointF(8.5, 13));
        p.drawLine(QPointF(5.5, 10), QPointF(11.5, 10));
        break;
    }
    case Glyph::Edit: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 9, 12));
        p.setPen(QPen(blue, 2.2));
        p.drawLine(QPointF(6, 12), QPointF(14, 4));
        break;
    }
    case Glyph::Delete: {
        p.setPen(QPen(red, 2.4));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    }
    case Glyph::Save: {
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(2, 2, 12, 12), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 2.5, 7, 4.5));
        p.setBrush(QColor(0xC8, 0xC8, 0xC8));
        p.drawRect(QRectF(5, 9.5, 6, 4));
        break;
    }
    case Glyph::Find: {
        p.setPen(QPen(ink, 1.6));
        p.setBrush(QColor(0xD8, 0xEC, 0xFF));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(ink, 2.4));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
        break;
    }
    case Glyph::Filter: {
        p.setBrush(QColor(0xF0, 0xC0, 0x40));
        QPolygonF funnel;
        funnel << QPointF(1.5, 2.5) << QPointF(14.5, 2.5) << QPointF(9.5, 8.5) << QPointF(9.5, 14) << QPointF(6.5, 12.5)
               << QPointF(6.5, 8.5);
        p.drawPolygon(funnel);
        break;
    }
    case Glyph::Print: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    }
    case Glyph::Preview: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 9, 12));
        p.setPen(QPen(ink, 1.4));
        p.setBrush(QColor(0xD8, 0xEC, 0xFF));
        p.drawEllipse(QRectF(7, 7, 6, 6));
        p.drawLine(QPointF(12, 12), QPointF(15, 15));
        break;
    }
    case Glyph::Ok: {
        p.setPen(QPen(green, 2.4));
        p.drawLine(QPointF(2.5, 8.5), QPointF(6.5, 12.5));
        p.drawLine(QPointF(6.5, 12.5), QPointF(13.5, 3.5));
        break;
    }
    case Glyph::Cancel: {
        p.setPen(QPen(red, 1.6));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        break;
    }
    case Glyph::Export: {
        p.setBrush(QColor(0x30, 0x90, 0x50));
        p.drawRect(QRectF(1.5, 2.5, 9, 11));
        p.setPen(QPen(Qt::white, 1.2));
        p.drawLine(QPointF(3.5, 5), QPointF(8.5, 11));
        p.drawLine(QPointF(8.5, 5), QPointF(3.5, 11));
        p.setPen(QPen(blue, 1.8));
        p.drawLine(QPointF(10, 8), QPointF(15, 8));
        p.drawLine(QPointF(12.5, 5.5), QPointF(15, 8));
        p.drawLine(QPointF(12.5, 10.5), QPointF(15, 8));
        break;
    }
    }
    p.end();
    pm.setDevicePixelRatio(2.0);
    return QIcon(pm);
}

} // namespace ui
