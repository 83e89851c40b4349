// vantel-decode: an NMEA 0183 log or standard input decoded headless, one
// JSON object (or CSV row) per epoch, for scripts and firmware CI.
//   vantel-decode [--csv] [FILE|-]
#include <fcntl.h>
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
    "Exit status: 0; 2 for a bad option or a file that cannot be read.\n";

const cli::Program kProgram{"vantel-decode",
                            "[--csv] [FILE|-]",
                            "Decodes an NMEA 0183 log (standard input without FILE or with -) into one\n"
                            "JSON object per line and epoch: the sentences sharing one UTC time of GGA,\n"
                            "RMC, GNS or GLL.",
                            {{"csv", nullptr, "one row per epoch with the scalar fields, after a header row"}},
                            1,
                            kEpilog};

int fail(const std::string& message) {
    std::fprintf(stderr, "vantel-decode: %s\n", message.c_str());
    return cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Parsed options = cli::parse(kProgram, argc, argv);
    if (const auto status = cli::finishEarly(kProgram, options)) return *status;
    const decode::Format format = options.isSet("csv") ? decode::Format::csv : decode::Format::json;
    const std::string file = options.operands.empty() ? "-" : options.operands.front();
    int input = STDIN_FILENO;
    if (file != "-") {
        input = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) return fail("cannot open " + file + ": " + std::strerror(errno));
    }
    std::string error;
    const bool ok = decode::decodeStream(input, STDOUT_FILENO, format, error);
    if (input != STDIN_FILENO) ::close(input);
    return ok ? 0 : fail(error);
}
