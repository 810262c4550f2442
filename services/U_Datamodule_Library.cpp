/*
 * Constructing the data module prepares the shared database connection and the translation of the
 * grid texts. The constructor fills the connection parameters and hooks Database1AfterConnect,
 * which then sets up each new session with its role, its NLS parameters and its current company.
 * It also has LoadLocalizer read the optional translation file beside the executable and register
 * a callback through which the grids ask TcxLocalizer for texts. That callback refers to this
 * object, so the destructor has to remove it.
 */
#include "services/U_Datamodule_Library.h"

#include "db/query.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/strings.h"
#include "ui/application.h"
#include "ui/dbgrid.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Each entry is a name=value pair. Database1AfterConnect reads DEFAULT COMPANY back to choose the
// session's first company.
const char* const kDesignParams[] = {
    "NET PROTOCOL=TNS",          "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8",
    "LANGDRIVER=BLLT1PT0",       "SQLQRYMODE=SERVER",    "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
    "SCHEMA CACHE TIME=-1",      "MAX ROWS=-1",          "BATCH COUNT=200",
    "ENABLE SCHEMA CACHE=FALSE", "SCHEMA CACHE DIR=",    "ENABLE BCD=FALSE",
    "ENABLE INTEGERS=FALSE",     "LIST SYNONYMS=NONE",   "ROWSET SIZE=20",
    "BLOBS TO CACHE=6144",       "BLOB SIZE=8192",       "DEFAULT COMPANY=1"};

// Runs one statement on a query of its own, freed also on error.
void execOn(const std::string& databaseName, const std::string& sql, const std::function<void(db::Query&)>& bind = {})
{
    db::Query q(databaseName);
    q.SQL().Add(sql);
    // Parameters are named in the statement, so binding waits until the text is in place.
    if (bind) bind(q);
    q.ExecSQL();
}

// Makes a company the database session's current one.
void setEmpresaOn(const std::string& databaseName, double empresa)
{
    // This changes session state on the server: LogotipoEmpresa and EmpresaAtual later read the
    // company back through GET_EMPRESA.
    execOn(databaseName, "BEGIN VORDA.PKG_VORDA.SET_EMPRESA(:empresa); END;",
           [empresa](db::Query& q) { q.ParamByName("empresa").setAsFloat(empresa); });
}

} // namespace

void TcxLocalizer::LoadFromFile(const std::string& path)
{
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    // Some platforms let a stream open on a directory, hence the second test. Both come before the
    // clear, so a file that cannot be opened leaves the loaded languages as they were.
    if (!in || !std::filesystem::is_regular_file(path, ec)) throw rtl::Exception("Cannot open file \"" + path + "\"");
    // The chosen index is not touched here, so SetLanguageIndex must follow every load before
    // texts are looked up.
    languages_.clear();
    std::string line;
    while (std::getline(in, line)) {
        line = rtl::Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            // The section's name is dropped; a language is known only by its position, the first
            // section being 0.
            languages_.emplace_back();
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || languages_.empty()) continue;
        // The key is trimmed but blanks after the equals sign stay: "a = b" stores " b" under "a".
        // A repeated key takes the last text.
        languages_.back()[rtl::Trim(line.substr(0, eq))] = line.substr(eq + 1);
    }
    // The loop ends on end of file and on a read error alike; only bad() tells them apart.
    if (in.bad()) throw rtl::Exception("Cannot read file \"" + path + "\"");
}

void TcxLocalizer::SetLanguageIndex(int index)
{
    if (languages_.empty()) {
        index_ = -1;
        return;
    }
    // With two languages, 5 becomes 1 and -3 becomes 0.
    index_ = std::clamp(index, 0, int(languages_.size()) - 1);
}

std::string TcxLocalizer::Text(const std::string& resource, const std::string& builtIn) const
{
    if (!Active || index_ < 0) return builtIn;
    auto it = languages_[size_t(index_)].find(resource);
    return it == languages_[size_t(index_)].end() ? builtIn : it->second;
}

TDataModule_Library::TDataModule_Library(ui::Component* owner)
    : ui::Component(owner), Database1(kDatabaseName), siLangDispatcher_Main(ui::LangDispatcher::Main())
{
    SetName("DataModule_Library");
    for (const char* p : kDesignParams) Database1.Params().Add(p);
    Database1.AfterConnect = [this](db::Database& sender) { Database1AfterConnect(sender); };
    siLangDispatcher_Main.SetActiveLanguage(1);
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library()
{
    // Without this the grids would keep calling into a destroyed object.
    if (cxLocalizer.Active) ui::SetGridTextSource({});
    if (DataModule_Library == this) DataModule_Library = nullptr;
}

void TDataModule_Library::DataModuleCreate(ui::Component*)
{
    LoadLocalizer(std::filesystem::path(ui::App().ExeName()).parent_path().string());
}

void TDataModule_Library::LoadLocalizer(const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path ini = fs::path(folder) / "traducaodevexpress.ini";
    std::error_code ec;
    if (!fs::exists(ini, ec)) return;
    cxLocalizer.LoadFromFile(ini.string());
    // Picks the second section, or the first when the file has only one. A file without sections
    // gives -1, and Text then returns the built-in texts.
    cxLocalizer.SetLanguageIndex(1);
    cxLocalizer.Active = true;
    // The grids' own texts (their context menus) are the file's where it has them.
    ui::SetGridTextSource(
        [this](const std::string& entry, const std::string& builtIn) { return cxLocalizer.Text(entry, builtIn); });
}

std::string TDataModule_Library::RolePassword()
{
    const char* v = std::getenv("VORDA_ROLE_PASSWORD");
    return v ? v : "";
}

void TDataModule_Library::Database1AfterConnect(db::Database& Sender)
{
    const std::string name = Sender.DatabaseName();
    execOn(name, "SET ROLE VORDA_USER IDENTIFIED BY " + RolePassword());
    execOn(name, "BEGIN VORDA.SET_NLS_PARAMETERS; END;");
    double empresa;
    // A missing or non-numeric setting falls back to company 1.
    if (!rtl::TryStrToFloat(Sender.Params().Values("DEFAULT COMPANY"), empresa)) empresa = 1;
    setEmpresaOn(name, empresa);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) { setEmpresaOn(kDatabaseName, codigo_empresa); }
