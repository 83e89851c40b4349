#pragma once

#include <string>

#include "ReceiverStatus.h"
#include "SkyModel.h"

namespace decode {

enum class Format { json, csv };

// One epoch as one line: a JSON object with the satellites, or a CSV row of
// the scalar fields. Appends to the caller's buffer, so a long log costs no
// allocation per epoch once the buffer has grown.
class EpochWriter {
public:
    explicit EpochWriter(Format format) : format_(format) {}

    // What precedes the first epoch: the CSV header row; nothing for JSON.
    void begin(std::string& out) const;
    void write(const nmea::Navigation& epoch, const nmea::SkyModel& sky, std::string& out) const;

private:
    void writeJson(const nmea::Navigation& epoch, const nmea::SkyModel& sky, std::string& out) const;
    void writeCsv(const nmea::Navigation& epoch, std::string& out) const;

    Format format_;
};

}  // namespace decode
