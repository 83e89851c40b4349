#pragma once

#include <string>
#include <vector>

namespace sim {

// Assembles what a tool writes into lines. Commands come framed as CR LF,
// sentence, CR LF, so empty lines are skipped. The firmware-update tokens
// "XJ" and "QJ" come as two raw bytes without line end and are handed on as
// soon as they are complete, since no command starts with them.
class CommandAssembler {
public:
    static constexpr size_t kMaxLine = 1024;

    std::vector<std::string> feed(const std::string& bytes);

private:
    std::string pending_;
    bool overlong_ = false;
};

}  // namespace sim
