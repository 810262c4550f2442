#pragma once
// The database layer: connection handle, database component, queries and update objects.
#include "db/connection.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/updatesql.h"
