#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "EpochWriter.h"
#include "ReceivePath.h"
#include "SerialPort.h"

namespace decode {

// A log or stream decoded epoch by epoch: bytes in, one line per epoch out.
// An epoch is written when the next one begins, the last at finish().
class Decoder : private nmea::ReceiveSink {
public:
    explicit Decoder(Format format);

    // Also writes every fix as a GPX track point into gpx() (the header
    // now, the closing tags at finish()).
    void writeTrack();

    // Bytes of the log, in any chunks.
    void feed(std::string_view bytes);
    // End of input: the epoch still being received is written too.
    void finish();
    // The text written so far; the caller drains it (clear() keeps capacity).
    std::string& output() { return output_; }
    std::string& gpx() { return gpx_; }

private:
    void echo(std::string_view) override {}
    void parsed(std::string_view sentence, nmea::Changes changes) override;
    void write(const nmea::Navigation& epoch);

    EpochWriter writer_;
    nmea::ReceivePath path_;
    std::string output_;
    std::string gpx_;
    bool track_ = false;
    bool lineOpen_ = false;
};

// Decodes everything readable from `input` and writes it to `output`, and
// the track to `gpxOutput` unless it is -1. False, with `error` set, when
// reading or writing fails.
bool decodeStream(int input, int output, Format format, std::string& error, int gpxOutput = -1);

// Decodes a live source (a serial port or a network source, open) until
// `stop` is set or the device goes away (the connection closes), writing
// each epoch as soon as it is complete.
bool decodePort(serial::SerialPort& port, int output, Format format, const std::atomic<bool>& stop, std::string& error,
                int gpxOutput = -1);

}  // namespace decode
