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

#include "CommandLine.h"
#include "Decoder.h"

namespace {

constexpr char kEpilog[] =
    "Fields: utc, date, lat, lon (degrees), alt, fix, quality, hdop, pdop, vdop,\n"
    "speed_kmh, course, satellites (id, system, svid, el, az, snr, used),\n"
    "in_view and used (counts by system); null where the receiver said nothing.\n"
    "fix is the epoch's GSA mode: 2D, 3D or none. Without a GSA it is none for\n"
    "a GGA quality of 0 or empty, otherwise 3D with an altitude and 2D without.\n"
    "Exit status: 0; 2 for a bad option or a file that cannot be read or written.\n";

const cli::Program kProgram{"vantel-decode",
                            "[--csv] [--gpx TRACK] [FILE|-]",
                            "Decodes an NMEA 0183 log (standard input without FILE or with -) into one\n"
                            "JSON object per line and epoch: the sentences sharing one UTC time of GGA,\n"
                            "RMC, GNS or GLL.",
                            {{"csv", nullptr, "one row per epoch with the scalar fields, after a header row"},
                             {"gpx", "TRACK",
                              "also write every fix to TRACK as a GPX 1.1 track (time,\n"
                              "elevation, fix, satellites used, HDOP per point)"}},
                            1,
                            kEpilog};

int fail(const std::string& message) {
    std::fprintf(stderr, "vantel-decode: %s\n", message.c_str());
    return cli::kExitUsage;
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

}  // namespace

int main(int argc, char** argv) {
    const cli::Parsed options = cli::parse(kProgram, argc, argv);
    if (const auto status = cli::finishEarly(kProgram, options)) return *status;
    const decode::Format format = options.isSet("csv") ? decode::Format::csv : decode::Format::json;
    const std::string gpx = options.value("gpx");
    if (options.isSet("gpx") && gpx.empty()) return cli::usageError(kProgram, "--gpx needs a file name");
    const std::string file = options.operands.empty() ? "-" : options.operands.front();
    int input = STDIN_FILENO;
    if (file != "-") {
        input = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) return fail("cannot open " + file + ": " + std::strerror(errno));
    }
    std::string error;
    int track = -1;
    if (!gpx.empty() && (track = openTrack(gpx, input, error)) < 0) {
        if (input != STDIN_FILENO) ::close(input);
        return fail(error);
    }
    bool ok = decode::decodeStream(input, STDOUT_FILENO, format, error, track);
    if (input != STDIN_FILENO) ::close(input);
    if (track >= 0 && ::close(track) != 0 && ok) {
        error = "cannot write " + gpx + ": " + std::strerror(errno);
        ok = false;
    }
    return ok ? 0 : fail(error);
}
