#pragma once
#include "db/database.h"
#include "ui/component.h"
#include "ui/lang.h"

#include <map>
#include <string>
#include <vector>

// Texts of the grid pack in the language chosen from "traducaodevexpress.ini": one section of
// the file per language, in file order.
class TcxLocalizer {
public:
    void LoadFromFile(const std::string& path); // raises rtl::Exception when the file cannot be read
    int LanguageCount() const { return int(languages_.size()); }
    // Chooses a language by its index in the file (from 0), clamped to the languages it holds.
    void SetLanguageIndex(int index);
    int LanguageIndex() const { return index_; }
    bool Active = false;
    // The text of a resource in the chosen language, or the built-in one.
    std::string Text(const std::string& resource, const std::string& builtIn) const;

private:
    std::vector<std::map<std::string, std::string>> languages_;
    int index_ = -1;
};

// The name of the module's shared database connection: every query of the module reaches it
// by this name.
inline constexpr const char* kDatabaseName = "Data_Base";

// The module's one data module: the shared database connection kDatabaseName, the translation
// dispatcher and the grid pack's localizer.
class TDataModule_Library : public ui::Component {
public:
    explicit TDataModule_Library(ui::Component* owner);
    ~TDataModule_Library() override;
    const char* ClassName() const override { return "TDataModule_Library"; }

    db::Database Database1;
    ui::LangDispatcher& siLangDispatcher_Main;
    TcxLocalizer cxLocalizer;

    void DataModuleCreate(ui::Component* Sender);
    // Loads "traducaodevexpress.ini" from the folder when it exists; nothing happens otherwise.
    void LoadLocalizer(const std::string& folder);
    void Database1AfterConnect(db::Database& Sender);
    void SetEmpresa(double codigo_empresa);

    // The role password comes from the module's settings (environment variable
    // VORDA_ROLE_PASSWORD); it is never written to a log or an error text.
    static std::string RolePassword();
};

extern TDataModule_Library* DataModule_Library;
