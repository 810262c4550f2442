#pragma once
#include "ui/component.h"

#include <QPoint>

namespace ui {

class PopupMenu;

// One entry of a pop-up menu; owned by its form like any component, listed by its menu.
// A caption of "-" makes a separator.
class MenuItem : public Component {
public:
    UI_CLASS("TMenuItem", "TComponent")

    MenuItem(Component* owner, PopupMenu* menu, const std::string& name, const std::string& caption,
             ShortCut shortCut = scNone);
    ~MenuItem() override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& c) { caption_ = c; }
    ShortCut GetShortCut() const { return shortCut_; }
    void SetShortCut(ShortCut s) { shortCut_ = s; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    std::string Hint;
    bool IsSeparator() const { return caption_ == "-"; }
    PopupMenu* Menu() const { return menu_; }

    NotifyEvent OnClick;
    // Runs OnClick when the item is enabled.
    void Click();

    bool SetTextProperty(std::string_view property, const std::string& value) override;
    std::string GetTextProperty(std::string_view property) const override;

private:
    friend class PopupMenu;
    PopupMenu* menu_;
    std::string caption_;
    ShortCut shortCut_;
    bool enabled_ = true, visible_ = true, checked_ = false;
};

// A pop-up menu: shown on a right click over a control that carries it (or lies inside one);
// its shortcuts act while the focus is in such a control, the nearest menu first, before the
// form or the control see the key.
class PopupMenu : public Component {
public:
    UI_CLASS("TPopupMenu", "TMenu", "TComponent")

    PopupMenu(Component* owner, const std::string& name);
    ~PopupMenu() override;

    MenuItem* Add(const std::string& name, const std::string& caption, ShortCut shortCut = scNone,
                  NotifyEvent onClick = {});
    MenuItem* AddSeparator(const std::string& name = {});
    const std::vector<MenuItem*>& Items() const { return items_; }
    // The enabled, visible item with that shortcut, or nullptr.
    MenuItem* FindShortCut(ShortCut s) const;
    // Clicks the item with that shortcut; false when none.
    bool IsShortCut(ShortCut s);
    // Shows the menu at a screen position (a person's right click).
    void Popup(const QPoint& globalPos);

    NotifyEvent OnPopup;

private:
    friend class MenuItem;
    std::vector<MenuItem*> items_;
};

} // namespace ui
