#pragma once
#include "ui/component.h"

#include <map>
#include <string>
#include <vector>

namespace ui {

class LangContainer;

// Switches the language of every translation container that follows it.
// Languages are numbered from 1 (1 Portuguese, 2 Spanish, 3 English).
class LangDispatcher {
public:
    LangDispatcher();
    ~LangDispatcher();
    LangDispatcher(const LangDispatcher&) = delete;
    LangDispatcher& operator=(const LangDispatcher&) = delete;

    // The module's dispatcher.
    static LangDispatcher& Main();

    int ActiveLanguage() const { return active_; }
    // Any value is kept as given; containers without texts for it show those of language 1.
    void SetActiveLanguage(int language);
    int NumOfLanguages() const { return int(LangNames.size()); }
    std::vector<std::string> LangNames{"Portuguese", "Spanish", "English"};
    // Name of the active language; empty when it has none.
    std::string Language() const;

private:
    friend class LangContainer;
    std::vector<LangContainer*> containers_;
    int active_ = 1;
};

// A form's translation container: strings IDS_0, IDS_1 ... and the texts of the form's
// controls, one text per language.
class LangContainer : public Component {
public:
    UI_CLASS("TsiLang", "TComponent")
    LangContainer(Component* owner, const std::string& name, LangDispatcher* dispatcher = &LangDispatcher::Main());
    ~LangContainer() override;

    void SetDispatcher(LangDispatcher* d);
    LangDispatcher* Dispatcher() const { return dispatcher_; }
    int ActiveLanguage() const;

    // Texts per language, language 1 first.
    void AddString(const std::string& id, std::vector<std::string> texts);
    // Texts of a property of an owned component ("" names the owner itself); property
    // "Caption", "Hint", "Text", "Items" (lines separated by \n) or what the control supports.
    void AddProperty(const std::string& component, const std::string& property, std::vector<std::string> texts);
    void AddCaption(const std::string& component, std::vector<std::string> texts)
    {
        AddProperty(component, "Caption", std::move(texts));
    }

    // The text of the active language; language 1's when it has none; empty for an unknown id.
    std::string GetText(const std::string& id) const;
    std::string GetTextOrDefault(const std::string& id) const { return GetText(id); }
    // Applies the property texts of the active language to the owner's components.
    void Translate();

private:
    friend class LangDispatcher;
    std::string pick(const std::vector<std::string>& texts) const;
    struct Prop {
        std::string component, property;
        std::vector<std::string> texts;
    };
    LangDispatcher* dispatcher_ = nullptr;
    std::map<std::string, std::vector<std::string>> strings_;
    std::vector<Prop> props_;
};

} // namespace ui
