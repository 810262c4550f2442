#pragma once
// The host's integration data module, reduced to what this module uses: the statement that
// writes one row of the integration log through the host's stored procedure, on the shared
// connection ("data_base").
#include "db/query.h"

class TDMVelmarixAPI {
public:
    TDMVelmarixAPI();
    TDMVelmarixAPI(const TDMVelmarixAPI&) = delete;
    TDMVelmarixAPI& operator=(const TDMVelmarixAPI&) = delete;

    db::Query Q_InsereLog;
};
