// vantel-decode: an NMEA 0183 log, standard input or a live source decoded
// headless, one JSON object (or CSV row) per epoch, for scripts and firmware CI.
//   vantel-decode [--csv] [--gpx TRACK] [FILE|-]
//   vantel-decode [--csv] [--gpx TRACK] [--baud N] --port SOURCE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CommandLine.h"
#include "Decoder.h"
#include "OpenFailure.h"

namespace {

constexpr char kEpilog[] =
    "Fields: utc, date, lat, lon (degrees), alt, fix, quality, hdop, pdop, vdop,\n"
    "speed_kmh, course, satellites (id, system, svid, el, az, snr, used),\n"
    "in_view and used (counts by system); null where the receiver said nothing.\n"
    "fix is the epoch's GSA mode: 2D, 3D or none. Without a GSA it is none for\n"
    "a GGA quality of 0 or empty, otherwise 3D with an altitude and 2D without.\n"
    "Exit status: 0; 2 for a bad option, a file that cannot be read or written or a\n"
    "source that cannot be opened.\n";

constexpr std::uint32_t kQueueSize = 2048;
std::atomic<bool> stopRequested{false};

void requestStop(int) {
    stopRequested.store(true);
}

const cli::Program kProgram{"vantel-decode",
                            "[--csv] [--gpx TRACK] [FILE|-]\n"
                            "       vantel-decode [--csv] [--gpx TRACK] [--baud N] --port SOURCE",
                            "Decodes an NMEA 0183 log (standard input without FILE or with -) into one\n"
                            "JSON object per line and epoch: the sentences sharing one UTC time of GGA,\n"
                            "RMC, GNS or GLL.",
                            {{"csv", nullptr, "one row per epoch with the scalar fields, after a header row"},
                             {"gpx", "TRACK",
                              "also write every fix to TRACK as a GPX 1.1 track (time,\n"
                              "elevation, fix, satellites used, HDOP per point)"},
                             {"port", "SOURCE",
                              "read a live receiver until interrupted or until it goes\n"
                              "away: a serial device (COM1, /dev/ttyUSB0) or a network source,\n"
                              "tcp://HOST:PORT, udp://:PORT or gpsd://HOST[:PORT]"},
                             {"baud", "N", "the serial line's rate (default 9600)"}},
                            1,
                            kEpilog};

bool parseBaud(const std::string& text, unsigned& rate) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value == 0 || value > 4000000) return false;
    rate = static_cast<unsigned>(value);
    return true;
}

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

int decodeLive(const std::string& source, unsigned baud, decode::Format format, int track) {
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &stop, nullptr);
    serial::SerialPort port;
    if (const std::int32_t rc = port.open(source, kQueueSize, kQueueSize); rc != serial::kOk) {
        // A network source says what went wrong itself; a device gets the
        // reason in words that say what to do.
        if (!port.networkProblem().empty()) return fail("cannot open " + source + ": " + port.networkProblem());
        return fail("cannot open " + serial::openFailureText(source, rc));
    }
    port.setup(baud, 8, 0, 0);
    std::string error;
    if (!decode::decodePort(port, STDOUT_FILENO, format, stopRequested, error, track)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Parsed options = cli::parse(kProgram, argc, argv);
    if (const auto status = cli::finishEarly(kProgram, options)) return *status;
    const decode::Format format = options.isSet("csv") ? decode::Format::csv : decode::Format::json;
    const std::string gpx = options.value("gpx");
    if (options.isSet("gpx") && gpx.empty()) return cli::usageError(kProgram, "--gpx needs a file name");
    unsigned baud = 9600;
    if (options.isSet("baud") && !parseBaud(options.value("baud"), baud))
        return cli::usageError(kProgram, "invalid baud rate '" + options.value("baud") + "'");
    if (options.isSet("port")) {
        if (!options.operands.empty()) return cli::usageError(kProgram, "a file and --port given: one input at a time");
        if (options.value("port").empty()) return cli::usageError(kProgram, "--port needs a source");
        std::string error;
        int track = -1;
        if (!gpx.empty() && (track = openTrack(gpx, -1, error)) < 0) return fail(error);
        const int status = decodeLive(options.value("port"), baud, format, track);
        if (track >= 0 && ::close(track) != 0 && status == 0) return fail("cannot write " + gpx + ": " + std::strerror(errno));
        return status;
    }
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
