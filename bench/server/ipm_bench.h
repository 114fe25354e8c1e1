// What the IPM benchmarks of both engines share.
#pragma once

#include "wire_client.h"

#include <QSqlDatabase>

#include <benchmark/benchmark.h>

// A provider call that must succeed; a failure ends the benchmark with its message.
server_test::Answer callProvider(benchmark::State& state, server_test::WireClient& client, const std::string& provider,
                                 const char* action, const std::vector<wire::Param>& params);

// The lookups' statement run bare on the connection, every cell read.
void lookupsBareQuery(benchmark::State& state, QSqlDatabase& db);
// The lookups over loopback HTTP.
void lookupsServer(benchmark::State& state, server_test::WireClient& client);

// The demo plant on SQLite, made once.
QString demoPlantFile();
// The plant's pick lists copied to a throw-away PostgreSQL cluster; made once,
// or not at all where PostgreSQL is not installed.
void postgresRig();
