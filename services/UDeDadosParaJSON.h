#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// JSON type a dataset column takes in a document sent to an outside API.
enum class TJSONTipoCampo : std::uint8_t {
    tpString = 0,
    tpNumeric = 1,
    tpInteger = 2,
    tpBoolean = 3,
    tpDate = 4,
    tpDateTime = 5,
    tpMoney = 6,
};

// One entry of a column-to-JSON mapping: dataset column, JSON member, JSON type.
// Stores what it is given; an empty or blank name is kept as it is.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : FNomeColunaDataSet(std::move(ANomeColunaDataSet)), FNomeColunaAPI(std::move(ANomeColunaAPI)),
          FTipoDoCampoJSON(ATipoDoCampoJSon)
    {}

    const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }

    void SetNomeColunaDataSet(const std::string& Value) { FNomeColunaDataSet = Value; }
    void SetNomeColunaAPI(const std::string& Value) { FNomeColunaAPI = Value; }
    void SetTipoDoCampoJSON(TJSONTipoCampo Value) { FTipoDoCampoJSON = Value; }

private:
    std::string FNomeColunaDataSet;
    std::string FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// A list of mapping entries, each under an item text, in insertion order: not sorted,
// duplicate texts kept. The list owns its entries and frees them in index order.
class TDeDadosParaJSONList {
public:
    TDeDadosParaJSONList() = default;
    TDeDadosParaJSONList(const TDeDadosParaJSONList&) = delete;
    TDeDadosParaJSONList& operator=(const TDeDadosParaJSONList&) = delete;
    ~TDeDadosParaJSONList() { Clear(); }

    // Takes ownership of the entry; returns its index.
    int AddObject(const std::string& S, std::unique_ptr<TDeDadosParaJSON> Entry);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Out-of-range indexes raise rtl::Exception.
    const std::string& Strings(int Index) const;
    TDeDadosParaJSON* Objects(int Index) const;
    // Takes the entry at Index out of the list, leaving its item in place with no entry.
    std::unique_ptr<TDeDadosParaJSON> ExtractObject(int Index);
    // First item whose text matches without regard to ASCII case; -1 when none.
    int IndexOf(const std::string& S) const;
    // Frees every entry in index order and empties the list.
    void Clear();

private:
    void CheckIndex(int Index) const;
    std::vector<std::pair<std::string, std::unique_ptr<TDeDadosParaJSON>>> FItems;
};

// The bank-slip registration mapping lists of this unit, in declaration order.
// Null until InitializeUDeDadosParaJSON runs and again after FinalizeUDeDadosParaJSON.
extern TDeDadosParaJSONList* ListaTituloJSON;
extern TDeDadosParaJSONList* ListaImpressaoJSON;
extern TDeDadosParaJSONList* ListaCedenteJSON;
extern TDeDadosParaJSONList* ListaContaJSON;
extern TDeDadosParaJSONList* ListaConvenioJSON;

// Unit start-up, run once when the module loads: builds the lists in declaration order.
// A list that already exists is kept as it is.
void InitializeUDeDadosParaJSON();
// Unit shutdown: for each list in declaration order that exists, frees its entries in index
// order, clears the global, then frees the list. Lists that do not exist are skipped.
void FinalizeUDeDadosParaJSON();
