// vantel-decode: an NMEA 0183 log or standard input decoded headless, one
// JSON object (or CSV row) per epoch, for scripts and firmware CI.
//   vantel-decode [--csv] [FILE|-]
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Decoder.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kUsage =
    "usage: vantel-decode [--csv] [FILE|-]\n"
    "Decodes an NMEA 0183 log (standard input without FILE or with -) into one\n"
    "JSON object per line and epoch: the sentences sharing one UTC time of GGA,\n"
    "RMC, GNS or GLL.\n"
    "  --csv    one row per epoch with the scalar fields, after a header row\n"
    "  --help   this text\n"
    "Fields: utc, date, lat, lon (degrees), alt, fix, quality, hdop, pdop, vdop,\n"
    "speed_kmh, course, satellites (id, system, svid, el, az, snr, used),\n"
    "in_view and used (counts by system); null where the receiver said nothing.\n"
    "fix is the epoch's GSA mode: 2D, 3D or none. Without a GSA it is none for\n"
    "a GGA quality of 0 or empty, otherwise 3D with an altitude and 2D without.\n"
    "Exit status: 0; 2 for a bad option or a file that cannot be read.\n";

struct Options {
    decode::Format format = decode::Format::json;
    std::string file;  // empty or "-": standard input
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
    return true;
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
    int input = STDIN_FILENO;
    if (!options.file.empty() && options.file != "-") {
        input = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) return fail("cannot open " + options.file + ": " + std::strerror(errno));
    }
    const bool ok = decode::decodeStream(input, STDOUT_FILENO, options.format, error);
    if (input != STDIN_FILENO) ::close(input);
    return ok ? 0 : fail(error);
}
