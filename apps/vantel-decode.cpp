// vantel-decode: an NMEA 0183 log or standard input decoded headless, one
// JSON object (or CSV row) per epoch, for scripts and firmware CI.
//   vantel-decode [--csv] [--gpx TRACK] [FILE|-]
#include <fcntl.h>
#include <sys/stat.h>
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
    "usage: vantel-decode [--csv] [--gpx TRACK] [FILE|-]\n"
    "Decodes an NMEA 0183 log (standard input without FILE or with -) into one\n"
    "JSON object per line and epoch: the sentences sharing one UTC time of GGA,\n"
    "RMC, GNS or GLL.\n"
    "  --csv    one row per epoch with the scalar fields, after a header row\n"
    "  --gpx TRACK  also write every fix to TRACK as a GPX 1.1 track (time,\n"
    "           elevation, fix, satellites used, HDOP per point)\n"
    "  --help   this text\n"
    "Fields: utc, date, lat, lon (degrees), alt, fix, quality, hdop, pdop, vdop,\n"
    "speed_kmh, course, satellites (id, system, svid, el, az, snr, used),\n"
    "in_view and used (counts by system); null where the receiver said nothing.\n"
    "fix is the epoch's GSA mode: 2D, 3D or none. Without a GSA it is none for\n"
    "a GGA quality of 0 or empty, otherwise 3D with an altitude and 2D without.\n"
    "Exit status: 0; 2 for a bad option or a file that cannot be read or written.\n";

struct Options {
    decode::Format format = decode::Format::json;
    std::string file;  // empty or "-": standard input
    std::string gpx;   // empty: no track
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
        } else if (arg == "--gpx") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = "--gpx needs a file name";
                return false;
            }
            options.gpx = argv[++i];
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

// The track file is created only now, and never over the log being read.
int openTrack(const std::string& path, int input, std::string& error) {
    struct stat in {
    }, out{};
    if (::fstat(input, &in) == 0 && ::stat(path.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino) {
        error = path + " is the input";
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) error = "cannot create " + path + ": " + std::strerror(errno);
    return fd;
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
    int track = -1;
    if (!options.gpx.empty() && (track = openTrack(options.gpx, input, error)) < 0) {
        if (input != STDIN_FILENO) ::close(input);
        return fail(error);
    }
    bool ok = decode::decodeStream(input, STDOUT_FILENO, options.format, error, track);
    if (input != STDIN_FILENO) ::close(input);
    if (track >= 0 && ::close(track) != 0 && ok) {
        error = "cannot write " + options.gpx + ": " + std::strerror(errno);
        ok = false;
    }
    return ok ? 0 : fail(error);
}
