// The client's memory around one OpenProvider of a large answer: the peak of
// the whole process's heap during the call against the body's size, what
// stays in use and resident after Close(), and the time of the call and of
// the decode alone. The canned server runs in a child process, so that only
// the client's allocations are counted (heap_counter.h says how).
//
//   bench_remote_memory [length|chunked] [rows] [note length]
// (defaults: chunked, as the server sends large answers; 20000 rows; 350)
#include "canned_rows.h"
#include "heap_counter.h"

#include "remote/connection.h"
#include "remote/providers.h"
#include "wire/rows.h"

#include "local_http_server.h"

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;  // the server's piece size for chunked answers

// Serves the body with a Content-Length and chunked, until the parent closes
// the pipe.
[[noreturn]] void serve(const std::string& body, int portPipe, int lifePipe) {
    // The handlers hold body by reference. That is sound because this function ends in _exit and
    // does not return, so the caller's string outlives the server.
    LocalHttpServer server;
    server.server().Post("/datasnap/session", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"session":"memory"})", "application/json");
    });
    server.server().Post(
        "/datasnap/provider/DSP_LENGTH/open",
        [&](const httplib::Request&, httplib::Response& response) { response.set_content(body, "application/json"); });
    server.server().Post(
        "/datasnap/provider/DSP_CHUNKED/open", [&](const httplib::Request&, httplib::Response& response) {
            // The library asks again with the offset advanced by what was written. A body of
            // 150000 bytes goes out as 65536, 65536 and 18928 bytes, and the call at offset 150000
            // ends the answer.
            response.set_chunked_content_provider("application/json", [&](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                const std::size_t length = std::min(kChunkBytes, body.size() - offset);
                return sink.write(body.data() + offset, length);
            });
        });
    server.start();
    const int port = server.port();
    // The port goes out after start(), so the parent connects to a server that has already been
    // started.
    if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
    char ignored;
    // No byte is expected here. read() blocks until the last write end of the pipe is closed and
    // then returns 0, which is the signal to stop.
    while (read(lifePipe, &ignored, 1) > 0) {
    }
    server.stop();
    // _exit skips the static destructors and the stdio buffers that the child inherited from the
    // parent through fork.
    _exit(0);
}

double megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The second field of statm is the resident set in pages, hence the multiplication by the page
// size. If the file cannot be read the result is 0.
std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// Takes a copy, so the caller's order stays as it was. The list must not be empty. Five times of
// 9, 7, 12, 8 and 30 give 9; an even count gives the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Call>
double milliseconds(Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The kept figures are maxima that start at 0, so a process that ends a round smaller than it
// began reports 0 and not a negative number.
struct Figures {
    double peakPerBody = 0;
    std::int64_t heapKept = 0;
    std::int64_t residentKept = 0;
    std::int64_t residentKeptAfterTrim = 0;
    double openMs = 0;
};

// An odd count, so that the median is a time that was really measured.
constexpr int kRounds = 5;

// From a process that has decoded nothing yet: the highest peak and the most
// kept over the rounds, and the median time.
Figures measure(RemoteConnection& connection, const QString& provider, std::size_t bodyBytes, int rows) {
    // Made before the baseline is taken, so the row set's own construction is not charged to the
    // answer.
    RowSet rowSet(connection);
    // Hands free pages back to the system first. Otherwise memory freed earlier would sit in the
    // resident baseline and hide growth.
    malloc_trim(0);
    const std::int64_t heapBefore = heap_counter::inUse();
    const std::int64_t residentBefore = residentBytes();
    Figures figures;
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        heap_counter::resetPeak();
        // The peak is judged from the heap at the start of the round. With 3 MB in use, a peak of
        // 28 MB and a body of 10 MB, the ratio is 2.5.
        const std::int64_t start = heap_counter::inUse();
        times.push_back(milliseconds([&] { OpenProvider(rowSet, provider, {}); }));
        // A short or failed decode would give flattering figures, so a wrong row count ends the
        // run.
        if (rowSet.RecordCount() != rows) throw std::runtime_error("wrong row count");
        figures.peakPerBody = std::max(
            figures.peakPerBody, static_cast<double>(heap_counter::peak() - start) / static_cast<double>(bodyBytes));
        rowSet.Close();
        // Compared with the heap before the first round, not before this one, so memory left
        // behind by each round adds up and shows in the maximum.
        figures.heapKept = std::max(figures.heapKept, heap_counter::inUse() - heapBefore);
        figures.residentKept = std::max(figures.residentKept, residentBytes() - residentBefore);
        // The resident size is read on both sides of this call: the difference is memory that was
        // freed but still held by the allocator. From the second round on, the earlier trim has
        // already taken effect.
        malloc_trim(0);
        figures.residentKeptAfterTrim = std::max(figures.residentKeptAfterTrim, residentBytes() - residentBefore);
    }
    figures.openMs = median(times);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string framing = argc > 1 ? argv[1] : "chunked";
    const int rows = argc > 2 ? std::stoi(argv[2]) : 20'000;
    const std::size_t noteLength = argc > 3 ? std::stoul(argv[3]) : 350;
    if (framing != "length" && framing != "chunked") {
        std::fprintf(stderr, "usage: bench_remote_memory [length|chunked] [rows] [note length]\n");
        return 2;
    }
    // Built before the fork, so the child has the same bytes to serve, and before the baselines,
    // so the parent's copy does not count as growth.
    std::string body = bench::cannedRowsBody(rows, noteLength);
    const std::size_t bodyBytes = body.size();

    int portPipe[2], lifePipe[2];
    if (pipe(portPipe) != 0 || pipe(lifePipe) != 0) return 1;
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        // Ends the child if the parent dies on one of the early returns or through an exception,
        // without reaching the orderly shutdown below.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The child must give up its own write end, or its read() on the pipe would not see the
        // end when the parent closes the other one.
        close(lifePipe[1]);
        serve(body, portPipe[1], lifePipe[0]);
    }
    close(lifePipe[0]);
    int port = 0;
    if (read(portPipe[0], &port, sizeof port) != sizeof port) return 1;

    // The client is created after the fork, so the child inherits nothing of it.
    RemoteConnection connection;
    connection.setParam(RemoteConnection::HostName, "127.0.0.1");
    connection.setParam(RemoteConnection::Port, QString::number(port));
    connection.open();
    const Figures f = measure(connection, framing == "length" ? "DSP_LENGTH" : "DSP_CHUNKED", bodyBytes, rows);
    connection.close();
    // Closing the last write end releases the child from its read(), and waitpid then collects it.
    close(lifePipe[1]);
    waitpid(child, nullptr, 0);

    // Decoding alone comes last, because measure() wants a process whose heap has not yet been
    // shaped by a decode.
    std::vector<double> decodeTimes;
    for (int round = 0; round < kRounds; ++round)
        decodeTimes.push_back(milliseconds([&] {
            if (wire::Rows::decode(body).rowCount() != static_cast<std::size_t>(rows)) std::abort();
        }));

    std::printf("%s answer of %.2f MB, %d rows, %d rounds:\n", framing.c_str(),
                megabytes(static_cast<std::int64_t>(bodyBytes)), rows, kRounds);
    std::printf("  peak heap during OpenProvider / body  %8.2f\n", f.peakPerBody);
    std::printf("  heap in use after Close()             %8.2f MB\n", megabytes(f.heapKept));
    std::printf("  RSS kept after Close()                %8.2f MB\n", megabytes(f.residentKept));
    std::printf("  RSS kept after Close(), malloc_trim   %8.2f MB\n", megabytes(f.residentKeptAfterTrim));
    std::printf("  OpenProvider (median)                 %8.1f ms\n", f.openMs);
    std::printf("  Rows::decode of the body in memory    %8.1f ms\n", median(decodeTimes));
    return 0;
}
