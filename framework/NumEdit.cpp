#include "framework/NumEdit.h"

#include "ui/keys.h"
#include "ui/numeric.h"

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/formatsettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {

constexpr char32_t kCtrlC = 3, kBackspace = 8, kCtrlV = 22, kCtrlX = 24;

bool Recusa()
{
    QApplication::beep();
    return false;
}

Qt::Alignment QtAlignment(TNumEdit::TAlignment a)
{
    switch (a) {
    case TNumEdit::TAlignment::taLeftJustify:
        return Qt::AlignLeft;
    case TNumEdit::TAlignment::taCenter:
        return Qt::AlignHCenter;
    case TNumEdit::TAlignment::taRightJustify:
        break;
    }
    return Qt::AlignRight;
}

} // namespace

TNumEdit::TNumEdit(ui::Component* owner, QWidget* parent, std::string_view name) : ui::Edit(owner, parent, name)
{
    setAlignment(QtAlignment(alignment_) | Qt::AlignVCenter);
    SetText(Fixo(0));
}

double TNumEdit::Value() const { return ui::NumericValue(Text()); }

std::string TNumEdit::Fixo(double v) const
{
    return rtl::FormatFloat(decimals_ > 0 ? "0." + std::string(size_t(decimals_), '0') : "0", v);
}

std::string TNumEdit::DisplayText() const
{
    if (!showSeparator_) return Fixo(Value());
    return rtl::FormatFloat(decimals_ > 0 ? "#,##0." + std::string(size_t(decimals_), '0') : "#,##0", Value());
}

void TNumEdit::SetValue(double v)
{
    SetText(Fixo(v));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::SetDecimals(int d)
{
    const double v = Value();
    decimals_ = d < 0 ? 0 : d;
    SetText(Fixo(v));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::SetAlignment(TAlignment a)
{
    if (a == alignment_) return;
    alignment_ = a;
    setAlignment(QtAlignment(a) | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::SetShowSeparator(bool v)
{
    if (v == showSeparator_) return;
    showSeparator_ = v;
    update();
}

// The typed character after the handlers of the form and the control had their say. Returns
// true when the character goes on into the text (k may have been replaced).
bool TNumEdit::Filtra(char32_t& k)
{
    const char32_t sep = static_cast<unsigned char>(rtl::formatSettings().DecimalSeparator);
    if (k == ',' || k == '.') k = sep;
    const bool digito = k >= '0' && k <= '9';
    if (!(digito || k == kCtrlC || k == kBackspace || k == kCtrlV || k == kCtrlX || k == sep || k == '-'))
        return Recusa();

    QString t = text();
    const int caret = cursorPosition();
    const bool selecao = hasSelectedText();
    const bool tudo = selecao && selectedText() == t;
    const double v = Value();

    // Nothing may be typed in front of the minus sign.
    if (v < 0 && caret == 0 && !selecao && k != '-') return Recusa();
    if (k == sep && decimals_ == 0) return Recusa();

    if (k == '-' && !tudo) {
        if (v > 0) {
            setText("-" + t);
            setCursorPosition(caret + 1);
        } else if (v < 0) {
            setText(t.mid(1));
            setCursorPosition(caret > 0 ? caret - 1 : 0);
        }
        return false;
    }

    const QChar separador(sep);
    if (k == sep && !tudo) {
        if (const int p = t.indexOf(separador); p >= 0) {
            setCursorPosition(p + 1);
            return false;
        }
        if (caret + decimals_ < t.size()) {
            t.truncate(caret + decimals_);
            setText(t);
            setCursorPosition(caret);
        }
        return true;
    }

    // Full decimals: a digit typed among them takes the place of the last one; at the end
    // there is no room. Backspace and the clipboard keys act as in any edit.
    if (digito && !selecao) {
        const int p = t.indexOf(separador);
        if (p >= 0 && caret >= p + 1 && t.size() - (p + 1) >= decimals_) {
            if (caret >= t.size()) return Recusa();
            t.chop(1);
            setText(t);
            setCursorPosition(caret);
        }
    }
    return true;
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    char32_t k = ui::CharOf(*e);
    // Keys that type nothing (arrows, Delete, Home...) and the ones a form reads (Enter, Esc)
    // are not the number's business.
    if (k == 0 || k == 13 || k == 27 || e->key() == Qt::Key_Delete) {
        ui::Edit::keyPressEvent(e);
        return;
    }
    const char32_t typed = k;
    if (!Filtra(k)) {
        e->accept();
        return;
    }
    if (k == typed) {
        ui::Edit::keyPressEvent(e);
        return;
    }
    const QString replacement = QString::fromUcs4(&k, 1);
    QKeyEvent changed(e->type(), Qt::Key_unknown, e->modifiers() & ~Qt::ControlModifier, replacement);
    ui::Edit::keyPressEvent(&changed);
}

// Qt hands the focus over before the press arrives: a press that brought the focus with it is
// a click into a control that did not have it.
void TNumEdit::focusInEvent(QFocusEvent* e)
{
    focoPeloClique_ = e->reason() == Qt::MouseFocusReason;
    ui::Edit::focusInEvent(e);
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    const bool tinhaFoco = hasFocus() && !focoPeloClique_;
    focoPeloClique_ = false;
    ui::Edit::mousePressEvent(e);
    if (!tinhaFoco) selectAll();
}

void TNumEdit::DoEnter()
{
    SetText(Fixo(Value()));
    ui::Edit::DoEnter();
    selectAll();
}

void TNumEdit::DoExit()
{
    const double v = Value();
    if ((MinValue == 0 && MaxValue == 0) || (MinValue <= v && v <= MaxValue)) {
        update();
        ui::Edit::DoExit();
        return;
    }
    if (OnOutOfRange) OnOutOfRange(this);
    else QApplication::beep();
    selectAll();
    // The focus stays here and the exit handler does not run.
    throw rtl::EAbort();
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        ui::Edit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).adjusted(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setFont(font());
    p.drawText(area, int(QtAlignment(alignment_) | Qt::AlignVCenter), QString::fromStdString(DisplayText()));
}
