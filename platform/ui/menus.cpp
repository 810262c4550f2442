/*
 * Links pop-up menus to their items and runs the items' handlers. An item enters its menu's list
 * when built and leaves it when destroyed, while a dying menu clears the items' back pointers, so
 * either may go first. Shortcuts and the shown menu both end in MenuItem::Click, which ignores
 * disabled items.
 */
#include "ui/menus.h"

#include "ui/application.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace ui {

MenuItem::MenuItem(Component* owner, PopupMenu* menu, const std::string& name, const std::string& caption,
                   ShortCut shortCut)
    : Component(owner), menu_(menu), caption_(caption), shortCut_(shortCut)
{
    SetName(name);
    if (menu_) menu_->items_.push_back(this);
}

MenuItem::~MenuItem()
{
    if (menu_) {
        auto& v = menu_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void MenuItem::Click()
{
    if (enabled_ && OnClick) OnClick(this);
}

bool MenuItem::SetTextProperty(std::string_view property, const std::string& value)
{
    if (SameText(property, "Caption")) {
        caption_ = value;
        return true;
    }
    if (SameText(property, "Hint")) {
        Hint = value;
        return true;
    }
    return false;
}

std::string MenuItem::GetTextProperty(std::string_view property) const
{
    if (SameText(property, "Caption")) return caption_;
    if (SameText(property, "Hint")) return Hint;
    return {};
}

PopupMenu::PopupMenu(Component* owner, const std::string& name) : Component(owner) { SetName(name); }

PopupMenu::~PopupMenu()
{
    // Without this, an item outliving the menu would erase itself from a list that is gone.
    for (MenuItem* i : items_) i->menu_ = nullptr;
}

MenuItem* PopupMenu::Add(const std::string& name, const std::string& caption, ShortCut shortCut, NotifyEvent onClick)
{
    // Items belong to the menu's owner, or to the menu itself when it has none.
    auto* item = new MenuItem(Owner() ? Owner() : this, this, name, caption, shortCut);
    item->OnClick = std::move(onClick);
    return item;
}

MenuItem* PopupMenu::AddSeparator(const std::string& name) { return Add(name, "-"); }

MenuItem* PopupMenu::FindShortCut(ShortCut s) const
{
    // Items without a shortcut hold scNone, so searching for it would match the first of them.
    if (s == scNone) return nullptr;
    for (MenuItem* i : items_)
        if (i->GetShortCut() == s && i->Enabled() && i->Visible() && !i->IsSeparator()) return i;
    return nullptr;
}

bool PopupMenu::IsShortCut(ShortCut s)
{
    MenuItem* i = FindShortCut(s);
    if (!i) return false;
    i->Click();
    return true;
}

void PopupMenu::Popup(const QPoint& globalPos)
{
    // OnPopup runs before the entries are built, so its changes to captions or visibility show at
    // once; a false result leaves the menu unshown.
    if (!Application::Instance().Dispatch(this, [this] {
            if (OnPopup) OnPopup(this);
        }))
        return;
    QMenu menu;
    for (MenuItem* i : items_) {
        if (!i->Visible()) continue;
        if (i->IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        QString text = QString::fromStdString(i->Caption());
        if (i->GetShortCut()) text += '\t' + QString::fromStdString(ShortCutToText(i->GetShortCut()));
        QAction* a = menu.addAction(text);
        a->setEnabled(i->Enabled());
        // A click toggles only this temporary action; checked_ changes only through SetChecked.
        a->setCheckable(i->Checked());
        a->setChecked(i->Checked());
        QObject::connect(a, &QAction::triggered, [i] { Dispatch(i, [i] { i->Click(); }); });
    }
    menu.exec(globalPos);
}

} // namespace ui
