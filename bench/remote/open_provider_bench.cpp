// OpenProvider of a 10,000-row, 7-column answer against a raw libcurl fetch of
// the same body from the same loopback server, and the grid model over it.
#include "remote/connection.h"
#include "remote/providers.h"
#include "remote/row_set_model.h"

#include "canned_rows.h"
#include "local_http_server.h"

#include "wire/rows.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

namespace {

constexpr int kRows = 10'000;

// The body is made once, before the server that hands it out, so no query or row encoding is
// timed. The handler reads it through this, so the object must stay where it was built.
struct Fixture {
    Fixture() : body(bench::cannedRowsBody(kRows, 0)) {
        server.server().Post("/datasnap/session", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"session":"bench"})", "application/json");
        });
        server.server().Post("/datasnap/provider/DSP_BENCH/open",
                             [this](const httplib::Request&, httplib::Response& response) {
                                 response.set_content(body, "application/json");
                             });
        // Both routes are in place before the server starts, and the port is asked for only
        // afterwards.
        server.start();
        connection.setParam(RemoteConnection::HostName, "127.0.0.1");
        connection.setParam(RemoteConnection::Port, QString::number(server.port()));
        connection.open();
    }

    std::string body;
    LocalHttpServer server;
    RemoteConnection connection;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// libcurl may deliver one answer in several pieces, so each is appended. Returning any number
// other than the bytes received would make it abort the transfer.
std::size_t append(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void RawCurlFetch(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string url = f.server.url("/datasnap/provider/DSP_BENCH/open");
    const std::string request = R"({"params":[{"name":"USERNAME","type":"string","value":"ANNA"}]})";
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer to this text, so the string must outlive every transfer.
    // Setting it also makes the request a POST.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append);
    for (auto _ : state) {
        std::string answer;
        // Room for the whole body up front keeps the string's regrowth out of the floor.
        answer.reserve(f.body.size());
        // Set again in each pass because the answer is a new string each time, while the handle is
        // kept so that libcurl can reuse its connection.
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        // An HTTP error status still gives CURLE_OK here, so the length is compared as well.
        if (curl_easy_perform(curl) != CURLE_OK || answer.size() != f.body.size()) state.SkipWithError("fetch failed");
        benchmark::DoNotOptimize(answer.data());
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.body.size()));
}
BENCHMARK(RawCurlFetch)->Unit(benchmark::kMillisecond);

// Sends the same parameter as the raw fetch and counts the same body bytes, so the two rates can
// be compared directly. The row count is checked in each pass, so a short answer is reported as an
// error.
void OpenProvider10k(benchmark::State& state) {
    Fixture& f = fixture();
    RowSet rows(f.connection);
    for (auto _ : state) {
        OpenProvider(rows, "DSP_BENCH", {ProviderParam::String("USERNAME", "ANNA")});
        if (rows.RecordCount() != kRows) state.SkipWithError("wrong row count");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.body.size()));
    state.counters["body_kb"] = static_cast<double>(f.body.size()) / 1024.0;
}
BENCHMARK(OpenProvider10k)->Unit(benchmark::kMillisecond);

// Decodes the body straight from memory, with no request: the decoding share of an open, apart
// from the transfer.
void RowsDecode10k(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(wire::Rows::decode(f.body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.body.size()));
}
BENCHMARK(RowsDecode10k)->Unit(benchmark::kMillisecond);

// A grid's reset plus the display text of every cell: the most a view could ask.
void ModelFill10k(benchmark::State& state) {
    Fixture& f = fixture();
    RowSet rows(f.connection);
    // Opened once, outside the loop, so only the model's work is timed: 10,000 rows of 7 columns
    // make 70,000 data calls a pass.
    OpenProvider(rows, "DSP_BENCH", {});
    RowSetModel model;
    for (auto _ : state) {
        model.load(rows);
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column)));
    }
}
BENCHMARK(ModelFill10k)->Unit(benchmark::kMillisecond);

// The load alone, without reading any cell. Set against ModelFill10k, it shows how much of that
// time goes into the cells.
void ModelLoad10k(benchmark::State& state) {
    Fixture& f = fixture();
    RowSet rows(f.connection);
    OpenProvider(rows, "DSP_BENCH", {});
    RowSetModel model;
    for (auto _ : state) model.load(rows);
}
BENCHMARK(ModelLoad10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
