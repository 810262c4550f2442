#pragma once
// A single-line edit for a decimal number: it takes only what a number holds, keeps a fixed
// number of decimals, turns the sign with the minus key, shows thousands separators when it
// does not have the focus, and checks a range when the person leaves it.
#include "ui/controls.h"

#include <string>

class TNumEdit : public ui::Edit {
public:
    UI_CLASS("TNumEdit", "TCustomEdit", "TWinControl", "TControl", "TComponent")
    enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

    TNumEdit(ui::Component* owner, QWidget* parent, std::string_view name = {});

    // Read from the text: its digits and first decimal separator, negative after a leading "-".
    double Value() const;
    // Writes the text in the fixed format with Decimals digits.
    void SetValue(double v);
    int Decimals() const { return decimals_; }
    void SetDecimals(int d);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool v);
    // Both 0: no range check. Otherwise leaving needs MinValue <= Value <= MaxValue.
    double MinValue = 0;
    double MaxValue = 0;
    // Runs instead of the beep when leaving fails the range check.
    ui::NotifyEvent OnOutOfRange;

    // The value as the unfocused control shows it.
    std::string DisplayText() const;

    void DoEnter() override;
    void DoExit() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The filtering of one typed character; false when it is consumed or refused.
    bool Filtra(char32_t& k);
    std::string Fixo(double v) const;

    int decimals_ = 2;
    TAlignment alignment_ = TAlignment::taRightJustify;
    bool showSeparator_ = true;
    bool focoPeloClique_ = false; // the focus came with a mouse press not yet handled
};
