#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// A command-log line: kind is "accepted", "ignored(<reason>)" or "event".
struct Note {
    std::string kind;
    std::string text;
};

// One piece of output. `milestone`, when set, is logged at the moment the
// piece is written, with the seconds since `origin` (a sim time) if that is set.
struct Emission {
    std::string text;
    bool lineEnd = true;
    bool gsv = false;
    std::string milestone;
    double origin = NAN;
};

inline Emission sentence(std::string text, bool gsv = false) {
    Emission e;
    e.text = std::move(text);
    e.gsv = gsv;
    return e;
}

struct Step {
    std::vector<Note> notes;
    std::vector<Emission> out;
};

// Something that produces output on its own schedule (the model or a replay).
class OutputSource {
public:
    virtual ~OutputSource() = default;
    // Sim time (seconds since start) of the next output, +infinity for none.
    virtual double nextDue() const = 0;
    // Everything due at or before `t`.
    virtual Step advance(double t) = 0;
};

}  // namespace sim
