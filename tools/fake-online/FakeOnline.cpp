// fake-online: the tests' loopback HTTPS server as a program, for headless
// runs of the game against stand-in online services. It listens on
// 127.0.0.1 only, with a certificate made at start from a test CA that it
// writes out for the client to trust, serves the answers it is told, and
// ends after a bounded time or on SIGINT/SIGTERM, printing the requests it
// took.
//
//     fake-online --ca-out=/tmp/ca.pem --serve=/feed=answer.json --seconds=60
//
// Exit codes: 0 done, 1 cannot listen or write the CA, 2 bad arguments.

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SeededServices.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TestCertificates.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// One day, 86400 s. It is the upper bound for --seconds, and PrintUsage spells the number out, so
// the two change together.
constexpr long kMaxSeconds = 24L * 3600L;

// Written by the signal handler and polled by main's wait loop. It is atomic because the loop
// might otherwise never see the change.
std::atomic<bool> g_Stop{false};

// Only stores the flag: printing or taking a lock inside a signal handler could deadlock with the
// code it interrupted. main does the printing after its loop.
void OnSignal(int)
{
    g_Stop.store(true);
}

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: fake-online [options]\n"
                 "  --port=N               listen on 127.0.0.1:N (default 0: the system picks)\n"
                 "  --ca-out=PATH          write the test CA's certificate (PEM) to PATH\n"
                 "  --serve=/PATH=FILE     answer /PATH with status 200 and FILE's bytes\n"
                 "  --status=/PATH=CODE    answer /PATH with status CODE (100 to 599) and no body\n"
                 "  --hostile=/PATH=MODE   answer /PATH badly: huge-length, large-body, trickle,\n"
                 "                         silent, reset, http10, chunked\n"
                 "  --certificate=KIND     localhost (default), unknown-ca, wrong-host, expired\n"
                 "  --tls10                offer TLS 1.0 only\n"
                 "  --seeded               serve the account service under /wal/ and the comparison\n"
                 "                         service with a seeded world: ann@example.com / secret7\n"
                 "                         (persona Ann) and bo@example.com / secret8 (Bo and Cy),\n"
                 "                         Ann and Bo friends, Cy's request waiting for Ann, a wall\n"
                 "                         for each of the events 2000001 to 2000011 and 2000025 to\n"
                 "                         2000035, which shows a persona's best reported time\n"
                 "  --seconds=N            stop after N seconds (default 600, at most 86400)\n"
                 "  --help                 this text\n"
                 "Prints \"listening on https://127.0.0.1:PORT/\" once ready and one line per request\n"
                 "(method and target) when it stops, then with --seeded one line per game report\n"
                 "received (\"game report persona=Ann event=2000025 time=16550\").\n");
}

// Takes a whole decimal number from low to high, both included, and leaves out untouched on
// failure. strtol stops at the first character it cannot use, so "80x" leaves end at the 'x' and
// is refused. A number too big for a long comes back as LONG_MAX or LONG_MIN, which the ranges
// used here exclude.
bool ParseLong(const std::string& text, long low, long high, long& out)
{
    // strtol reads an empty text as 0 with end at the terminator, so without this test "--port="
    // would pass as port 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

// "/path=rest" into its two halves; false without a leading '/' or a '='.
bool SplitRoute(const std::string& text, std::string& path, std::string& rest)
{
    // The first '=' splits, so the second half may hold more of them but the path none:
    // "/feed=a=b.json" gives "/feed" and "a=b.json". The second half may be empty; ParseArguments
    // then refuses it in its own checks.
    const std::size_t equals = text.find('=');
    if (text.empty() || text[0] != '/' || equals == std::string::npos)
        return false;
    path = text.substr(0, equals);
    rest = text.substr(equals + 1);
    return true;
}

// Reads in binary mode, so line ends and zero bytes stay as they are. An empty file succeeds and
// gives an empty body; only a file that cannot be opened gives false.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

// Holds the defaults until an argument changes them. replies is keyed by path, so a later --serve,
// --status or --hostile for the same path replaces the earlier one.
struct Options {
    support::LoopbackHttpsServer::Options server;
    std::string caOut;
    std::map<std::string, support::HttpsReply> replies;
    long seconds = 600;
    bool seeded = false;
};

// False (with the bad argument named on stderr) for anything not understood.
bool ParseArguments(int argc, char** argv, Options& options, bool& help)
{
    static const std::map<std::string, support::HttpsReply::Mode> kModes = {
        {"huge-length", support::HttpsReply::Mode::HugeContentLength},
        {"large-body", support::HttpsReply::Mode::LargeBody},
        {"trickle", support::HttpsReply::Mode::Trickle},
        {"silent", support::HttpsReply::Mode::Silent},
        {"reset", support::HttpsReply::Mode::ResetMidBody},
        {"http10", support::HttpsReply::Mode::Http10NoLength},
        {"chunked", support::HttpsReply::Mode::Chunked},
    };
    static const std::map<std::string, support::ServerCertificate> kCertificates = {
        {"localhost", support::ServerCertificate::Localhost},
        {"unknown-ca", support::ServerCertificate::UnknownCA},
        {"wrong-host", support::ServerCertificate::WrongHost},
        {"expired", support::ServerCertificate::Expired},
    };
    // Most branches test key and value together, so a known key with a bad value, such as
    // "--seconds=0", falls through to the last branch and is reported like an unknown one. --help
    // does not end the loop: a bad argument after it still makes the run fail.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        // Without a '=' the key is the whole argument and the value stays empty, so "--port" alone
        // is refused by ParseLong. "--serve=/feed=answer.json" gives the key "--serve" and the
        // value "/feed=answer.json", which SplitRoute divides again.
        const std::string key = argument.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
        std::string path;
        std::string rest;
        long number = 0;
        if (argument == "--help") {
            help = true;
        } else if (argument == "--seeded") {
            options.seeded = true;
        } else if (argument == "--tls10") {
            options.server.tls10Only = true;
        } else if (key == "--port" && ParseLong(value, 0, 65535, number)) {
            options.server.port = static_cast<int>(number);
        } else if (key == "--seconds" && ParseLong(value, 1, kMaxSeconds, number)) {
            options.seconds = number;
        } else if (key == "--ca-out" && !value.empty()) {
            options.caOut = value;
        } else if (key == "--certificate" && kCertificates.count(value) != 0) {
            options.server.certificate = kCertificates.at(value);
        } else if (key == "--serve" && SplitRoute(value, path, rest)) {
            std::string body;
            // The file is read once, here: a missing one stops the start, and later changes to it
            // do not show in the answers.
            if (!ReadFile(rest, body)) {
                std::fprintf(stderr, "fake-online: cannot read %s (in %s)\n", rest.c_str(), argument.c_str());
                return false;
            }
            options.replies[path] = support::HttpsReply::Ok(body);
        } else if (key == "--status" && SplitRoute(value, path, rest) && ParseLong(rest, 100, 599, number)) {
            options.replies[path] = support::HttpsReply::Status(static_cast<int>(number));
        } else if (key == "--hostile" && SplitRoute(value, path, rest) && kModes.count(rest) != 0) {
            options.replies[path] = support::HttpsReply::Hostile(kModes.at(rest), "fake-online");
        } else {
            std::fprintf(stderr, "fake-online: bad argument \"%s\" (--help lists them)\n", argument.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    bool help = false;
    if (!ParseArguments(argc, argv, options, help)) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (help) {
        PrintUsage(stdout);
        return kExitDone;
    }
    if (!support::TestCertificates::Get().IsValid()) {
        std::fprintf(stderr, "fake-online: the certificates could not be made\n");
        return kExitFailed;
    }
    if (!options.caOut.empty() && !support::TestCertificates::Get().WriteCaFile(options.caOut)) {
        std::fprintf(stderr, "fake-online: cannot write %s\n", options.caOut.c_str());
        return kExitFailed;
    }
    // The handlers are in place before the server starts, so a signal that comes early still leads
    // to the normal end with its printed requests.
    struct sigaction stop = {};
    stop.sa_handler = &OnSignal;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    support::LoopbackHttpsServer server(options.server);
    if (!server.IsListening()) {
        std::fprintf(stderr, "fake-online: cannot listen on 127.0.0.1:%d\n", options.server.port);
        return kExitFailed;
    }
    std::unique_ptr<fakeonline::SeededServices> seeded;
    if (options.seeded)
        seeded.reset(new fakeonline::SeededServices(server));
    for (const auto& route : options.replies)
        server.Serve(route.first, route.second);
    // Printed only after the routes are set, so a script that waits for this line finds its
    // answers in place. With port 0 it also learns here which port the system picked.
    std::printf("listening on %s\n", server.BaseAddress().c_str());
    // A piped stdout is fully buffered, and without the flush the waiting script would not see the
    // line until the end.
    std::fflush(stdout);

    // The steady clock keeps the bound right when the system's time is changed. The flag is looked
    // at every 100 ms, so a signal ends the wait within about that time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    while (!g_Stop.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    for (const support::LoggedRequest& request : server.Requests())
        std::printf("%s %s\n", request.method.c_str(), request.target.c_str());
    if (seeded)
        for (const std::string& line : seeded->ReportLines())
            std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return kExitDone;
}
