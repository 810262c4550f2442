#pragma once
// A large register for the benchmarks: the demo database with its properties copied until
// there are the number asked for, each copy with the distances and blocking history of the
// property it copies.
#include <string>

namespace bench {

// Creates the database in folder (which must not hold one yet).
void buildLargeRegister(const std::string& folder, int properties);

// The benchmarks' command line: the PostgreSQL server that --pg URI names (else VORDA_TEST_PG;
// empty when neither), and one other word in `other`.
std::string serverArgument(int argc, char** argv, std::string& other);

} // namespace bench
