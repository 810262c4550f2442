/*
 * Keeps translated texts and pushes those of the active language into a form's components. A
 * dispatcher and its containers point at each other: SetDispatcher maintains both sides, and
 * changing the language makes each registered container translate its owner. Adding texts only
 * stores them, so they show after the next Translate.
 */
#include "ui/lang.h"

#include <algorithm>

namespace ui {

LangDispatcher::LangDispatcher() = default;

LangDispatcher::~LangDispatcher()
{
    // Containers may outlive the dispatcher; without this their destructors would unregister from
    // a dead object.
    for (LangContainer* c : containers_) c->dispatcher_ = nullptr;
}

LangDispatcher& LangDispatcher::Main()
{
    static LangDispatcher d;
    return d;
}

void LangDispatcher::SetActiveLanguage(int language)
{
    active_ = language;
    // Works on a copy, so a container that registers during Translate cannot invalidate the loop.
    const auto list = containers_;
    for (LangContainer* c : list) c->Translate();
}

std::string LangDispatcher::Language() const
{
    return active_ >= 1 && active_ <= NumOfLanguages() ? LangNames[size_t(active_ - 1)] : std::string();
}

LangContainer::LangContainer(Component* owner, const std::string& name, LangDispatcher* dispatcher) : Component(owner)
{
    SetName(name);
    SetDispatcher(dispatcher);
}

LangContainer::~LangContainer() { SetDispatcher(nullptr); }

// Leaves the old list before joining the new one, so a container is never listed twice. Null just
// detaches it, which the destructor relies on.
void LangContainer::SetDispatcher(LangDispatcher* d)
{
    if (dispatcher_) {
        auto& v = dispatcher_->containers_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    dispatcher_ = d;
    if (dispatcher_) dispatcher_->containers_.push_back(this);
}

int LangContainer::ActiveLanguage() const { return dispatcher_ ? dispatcher_->ActiveLanguage() : 1; }

void LangContainer::AddString(const std::string& id, std::vector<std::string> texts)
{
    strings_[id] = std::move(texts);
}

void LangContainer::AddProperty(const std::string& component, const std::string& property,
                                std::vector<std::string> texts)
{
    for (Prop& p : props_)
        if (SameText(p.component, component) && SameText(p.property, property)) {
            p.texts = std::move(texts);
            return;
        }
    props_.push_back({component, property, std::move(texts)});
}

std::string LangContainer::pick(const std::vector<std::string>& texts) const
{
    const int lang = ActiveLanguage();
    // Languages count from 1: with two texts, language 2 picks index 1, and language 3 falls back
    // to the first text.
    if (lang >= 1 && size_t(lang) <= texts.size()) return texts[size_t(lang - 1)];
    return texts.empty() ? std::string() : texts.front();
}

std::string LangContainer::GetText(const std::string& id) const
{
    auto it = strings_.find(id);
    return it == strings_.end() ? std::string() : pick(it->second);
}

void LangContainer::Translate()
{
    Component* owner = Owner();
    // An owner under destruction is left alone, as its components may already be gone.
    if (!owner || owner->Destroying()) return;
    for (const Prop& p : props_) {
        Component* target =
            p.component.empty() || SameText(p.component, owner->Name()) ? owner : owner->FindComponent(p.component);
        if (target) target->SetTextProperty(p.property, pick(p.texts));
    }
}

} // namespace ui
