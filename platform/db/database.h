#pragma once
// The database component: a named connection that queries reach by its DatabaseName.
#include "db/connection.h"

#include "rtl/stringlist.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {

class Query;

class Database : private ConnectionUser {
public:
    Database();
    explicit Database(const std::string& databaseName);
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Process-wide lookup by name, without regard to case ("Data_Base" == "data_base").
    // Raises EDatabaseError when another component already has the name.
    const std::string& DatabaseName() const { return name_; }
    void setDatabaseName(const std::string& name);
    static Database* find(const std::string& name);

    // Connection parameters ("PATH=<folder or :memory:>", "USER NAME=..."), used only when
    // the component opens a connection of its own.
    rtl::TStringList& Params() { return params_; }
    const rtl::TStringList& Params() const { return params_; }

    // Attaching a handle uses the host's open connection: no after-connect step runs.
    // Detaching (nullptr) closes the datasets and the component's use of the connection,
    // never the host's connection itself.
    Connection* Handle() const { return conn_; }
    void setHandle(Connection* handle);

    bool Connected() const { return conn_ != nullptr; }
    void setConnected(bool value);
    // Opens a connection of its own from Params when there is no handle; runs AfterConnect.
    void Open();
    void Close();
    void CloseDataSets();

    bool InTransaction() const;
    void StartTransaction();
    void Commit();
    void Rollback();

    // Runs after the component opened a connection of its own (never on attach).
    std::function<void(Database&)> AfterConnect;

    // ---- layer-internal ----
    void attachDataSet(Query* q);
    void detachDataSet(Query* q);
    Connection& connection(); // opens on demand

private:
    void connectionDestroyed(Connection& c) override;
    void requireConnected(const char* what) const;

    std::string name_;
    rtl::TStringList params_;
    Connection* conn_ = nullptr;
    std::unique_ptr<Connection> own_;
    std::vector<Query*> dataSets_;
};

} // namespace db
