#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

inline constexpr int kExitUsage = 2;

struct Option {
    const char* name;       // without the dashes: "port" is --port
    const char* valueName;  // "NAME" in the help; nullptr for a flag
    const char* help;       // may run over several lines, '\n' between them
};

struct Program {
    const char* name;         // "vantel"
    const char* usage;        // what follows the name in the usage line
    const char* description;  // one or two lines under it
    std::vector<Option> options;
    std::size_t maxOperands = 0;  // arguments that are no option, e.g. a FILE
    const char* epilog = "";      // further text after the options
};

struct Parsed {
    enum Kind { run, help, version, error };
    Kind kind = run;
    std::string message;                                     // for error
    std::vector<std::pair<std::string, std::string>> given;  // options in command-line order; "" for a flag
    std::vector<std::string> operands;

    bool isSet(std::string_view name) const;
    std::string value(std::string_view name) const;  // the last one given
    std::vector<std::string> values(std::string_view name) const;
};

// --name VALUE, --name=VALUE, flags, "--" before operands; -h and --help,
// --version. An unknown option or a surplus argument is an error.
Parsed parse(const Program& program, int argc, const char* const* argv);

std::string helpText(const Program& program);
std::string versionText(std::string_view programName);  // "vantel 1.0.0\n"

// "vantel: MESSAGE (see --help)" on `err`; returns kExitUsage.
int usageError(const Program& program, const std::string& message, std::FILE* err = stderr);

// The help or version printed, or the error reported: the status to exit
// with. Nothing when the program is to run.
std::optional<int> finishEarly(const Program& program, const Parsed& parsed, std::FILE* out = stdout,
                               std::FILE* err = stderr);

}  // namespace cli
