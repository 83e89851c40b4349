// vantel-decode: an NMEA 0183 log, standard input or a live source decoded
// headless, one JSON object (or CSV row) per epoch, for scripts and firmware CI.
//   vantel-decode [--csv] [FILE|-]
//   vantel-decode [--csv] [--baud N] --port SOURCE
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Decoder.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kUsage =
    "usage: vantel-decode [--csv] [FILE|-]\n"
    "       vantel-decode [--csv] [--baud N] --port SOURCE\n"
    "Decodes an NMEA 0183 log (standard input without FILE or with -) into one\n"
    "JSON object per line and epoch: the sentences sharing one UTC time of GGA,\n"
    "RMC, GNS or GLL.\n"
    "  --csv    one row per epoch with the scalar fields, after a header row\n"
    "  --port SOURCE  read a live receiver until interrupted or until it goes\n"
    "           away: a serial device (COM1, /dev/ttyUSB0) or a network source,\n"
    "           tcp://HOST:PORT, udp://:PORT or gpsd://HOST[:PORT]\n"
    "  --baud N the serial line's rate (default 9600)\n"
    "  --help   this text\n"
    "Fields: utc, date, lat, lon (degrees), alt, fix, quality, hdop, pdop, vdop,\n"
    "speed_kmh, course, satellites (id, system, svid, el, az, snr, used),\n"
    "in_view and used (counts by system); null where the receiver said nothing.\n"
    "fix is the epoch's GSA mode: 2D, 3D or none. Without a GSA it is none for\n"
    "a GGA quality of 0 or empty, otherwise 3D with an altitude and 2D without.\n"
    "Exit status: 0; 2 for a bad option, a file that cannot be read or a source\n"
    "that cannot be opened.\n";

constexpr std::uint32_t kQueueSize = 2048;
std::atomic<bool> stopRequested{false};

void requestStop(int) {
    stopRequested.store(true);
}

struct Options {
    decode::Format format = decode::Format::json;
    std::string file;  // empty or "-": standard input
    std::string port;  // a live source instead of a file
    unsigned baud = 9600;
    bool help = false;
};

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--csv") {
            options.format = decode::Format::csv;
        } else if (arg == "--port" || arg == "--baud") {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            const std::string value = argv[++i];
            if (arg == "--port") {
                options.port = value;
            } else {
                char* end = nullptr;
                const unsigned long rate = std::strtoul(value.c_str(), &end, 10);
                if (*end != '\0' || rate == 0 || rate > 4000000) {
                    error = "bad --baud " + value;
                    return false;
                }
                options.baud = static_cast<unsigned>(rate);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + std::string(arg) + " (try --help)";
            return false;
        } else if (haveFile) {
            error = "more than one file given";
            return false;
        } else {
            options.file = arg;
            haveFile = true;
        }
    }
    if (haveFile && !options.port.empty()) {
        error = "a file and --port given: one input at a time";
        return false;
    }
    return true;
}

int decodeLive(const Options& options) {
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &stop, nullptr);
    serial::SerialPort port;
    if (const std::int32_t rc = port.open(options.port, kQueueSize, kQueueSize); rc != serial::kOk) {
        const std::string why = !port.networkProblem().empty() ? port.networkProblem() : std::strerror(rc);
        std::fprintf(stderr, "vantel-decode: cannot open %s: %s\n", options.port.c_str(), why.c_str());
        return kExitUsage;
    }
    port.setup(options.baud, 8, 0, 0);
    std::string error;
    if (!decode::decodePort(port, STDOUT_FILENO, options.format, stopRequested, error)) {
        std::fprintf(stderr, "vantel-decode: %s\n", error.c_str());
        return kExitUsage;
    }
    return 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vantel-decode: %s\n", message.c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) return fail(error);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!options.port.empty()) return decodeLive(options);
    int input = STDIN_FILENO;
    if (!options.file.empty() && options.file != "-") {
        input = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) return fail("cannot open " + options.file + ": " + std::strerror(errno));
    }
    const bool ok = decode::decodeStream(input, STDOUT_FILENO, options.format, error);
    if (input != STDIN_FILENO) ::close(input);
    return ok ? 0 : fail(error);
}
