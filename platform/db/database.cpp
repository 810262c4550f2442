#include "db/database.h"
#include "db/errors.h"
#include "db/query.h"

#include "rtl/strings.h"

#include <algorithm>

namespace db {

namespace {

std::vector<Database*>& registry()
{
    static std::vector<Database*> r;
    return r;
}

} // namespace

Database::Database() { registry().push_back(this); }

Database::Database(const std::string& databaseName) : Database() { setDatabaseName(databaseName); }

Database::~Database()
{
    try {
        Close();
    } catch (...) {}
    for (auto list = dataSets_; Query * q : list) q->databaseGone();
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Database::setDatabaseName(const std::string& name)
{
    if (rtl::SameText(name, name_)) {
        name_ = name;
        return;
    }
    if (!name.empty() && find(name)) throw EDatabaseError("Duplicate database name '" + name + "'");
    name_ = name;
}

Database* Database::find(const std::string& name)
{
    if (name.empty()) return nullptr;
    for (Database* d : registry())
        if (rtl::SameText(d->name_, name)) return d;
    return nullptr;
}

void Database::setHandle(Connection* handle)
{
    if (conn_) Close();
    if (handle) {
        conn_ = handle;
        conn_->addUser(this);
    }
}

void Database::setConnected(bool value) { value ? Open() : Close(); }

void Database::Open()
{
    if (conn_) return;
    std::string path = params_.Values("PATH");
    if (rtl::Trim(path).empty())
        throw EDatabaseError("Database '" + name_ + "' has no handle and no PATH parameter to connect with");
    own_ = Connection::open(path);
    conn_ = own_.get();
    std::string user = params_.Values("USER NAME");
    if (!user.empty()) conn_->session().userName = rtl::UpperCase(user);
    // The connection counts as open before the handler runs, so its statements use it.
    if (AfterConnect) AfterConnect(*this);
}

void Database::Close()
{
    if (!conn_) return;
    CloseDataSets();
    for (auto list = dataSets_; Query * q : list) q->databaseClosing();
    if (own_) {
        own_.reset();
    } else {
        conn_->removeUser(this);
    }
    conn_ = nullptr;
}

void Database::CloseDataSets()
{
    for (auto list = dataSets_; Query * q : list)
        if (std::find(dataSets_.begin(), dataSets_.end(), q) != dataSets_.end()) q->Close();
}

void Database::connectionDestroyed(Connection& c)
{
    if (&c != conn_) return;
    for (auto list = dataSets_; Query * q : list) q->databaseClosing();
    conn_ = nullptr;
}

void Database::requireConnected(const char* what) const
{
    if (!conn_) throw EDatabaseError(std::string(what) + ": database '" + name_ + "' is not connected");
}

bool Database::InTransaction() const { return conn_ && conn_->inTransaction(); }

void Database::StartTransaction()
{
    requireConnected("StartTransaction");
    if (conn_->inTransaction()) throw EDatabaseError("A transaction is already active on database '" + name_ + "'");
    // The write lock is taken at the start, waiting for another workstation's write as long
    // as the busy timeout allows: a transaction that read first and wrote later would fail at
    // once when another workstation wrote in between. Open result sets read their rest first,
    // so that the transaction starts from the latest rows.
    conn_->beginWrite();
    conn_->exec("BEGIN IMMEDIATE");
}

void Database::Commit()
{
    requireConnected("Commit");
    conn_->exec("COMMIT");
}

void Database::Rollback()
{
    requireConnected("Rollback");
    // Open result sets keep what they read; SQLite would abort them on rollback.
    conn_->beginWrite();
    conn_->exec("ROLLBACK");
}

void Database::attachDataSet(Query* q)
{
    if (std::find(dataSets_.begin(), dataSets_.end(), q) == dataSets_.end()) dataSets_.push_back(q);
}

void Database::detachDataSet(Query* q)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), q), dataSets_.end());
}

Connection& Database::connection()
{
    if (!conn_) Open();
    return *conn_;
}

} // namespace db
