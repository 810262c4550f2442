/*
 * Sets one application-wide cursor through Qt's override stack, keeping at most one entry of its
 * own there: the first non-default cursor pushes, later ones replace it, and Default pops it.
 */
#include "ui/cursor.h"

#include <QApplication>

namespace ui::Screen {

namespace {
Cursor g_cursor = Cursor::Default;
}

void SetCursor(Cursor c)
{
    if (c == g_cursor) return;
    const bool had = g_cursor != Cursor::Default;
    g_cursor = c;
    // Without an application object only the value is remembered.
    if (!qApp) return;
    if (c == Cursor::Default) {
        if (had) QApplication::restoreOverrideCursor();
        return;
    }
    QCursor q(Qt::WaitCursor);
    if (c == Cursor::Arrow) q = QCursor(Qt::ArrowCursor);
    else if (c == Cursor::IBeam) q = QCursor(Qt::IBeamCursor);
    else if (c == Cursor::HandPoint) q = QCursor(Qt::PointingHandCursor);
    else if (c == Cursor::No) q = QCursor(Qt::ForbiddenCursor);
    if (had) QApplication::changeOverrideCursor(q);
    else QApplication::setOverrideCursor(q);
}

Cursor GetCursor() { return g_cursor; }

} // namespace ui::Screen
