#include "CommandLine.h"

#include <algorithm>

#include "Version.h"

namespace cli {
namespace {

constexpr char kHelpTag[] = "-h, --help";
constexpr char kHelpLine[] = "print this help and exit";
constexpr char kVersionTag[] = "--version";
constexpr char kVersionLine[] = "print the version and exit";
constexpr std::size_t kIndent = 2;
constexpr std::size_t kGap = 2;

const Option* find(const Program& program, std::string_view name) {
    for (const Option& o : program.options)
        if (name == o.name) return &o;
    return nullptr;
}

std::string tagOf(const Option& o) {
    std::string tag = std::string("--") + o.name;
    if (o.valueName) tag += std::string(" ") + o.valueName;
    return tag;
}

Parsed failure(std::string message) {
    Parsed p;
    p.kind = Parsed::error;
    p.message = std::move(message);
    return p;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// "  TAG   first line\n" then the further lines under the first.
std::string helpRow(const std::string& tag, std::string_view help, std::size_t column) {
    std::string row = std::string(kIndent, ' ') + tag;
    row.append(column - row.size(), ' ');
    for (std::size_t start = 0;;) {
        const std::size_t end = help.find('\n', start);
        row.append(help.substr(start, end - start));
        row += '\n';
        if (end == std::string_view::npos) return row;
        start = end + 1;
        row.append(column, ' ');
    }
}

}  // namespace

bool Parsed::isSet(std::string_view name) const {
    return std::any_of(given.begin(), given.end(), [&](const auto& g) { return g.first == name; });
}

std::string Parsed::value(std::string_view name) const {
    for (auto it = given.rbegin(); it != given.rend(); ++it)
        if (it->first == name) return it->second;
    return {};
}

std::vector<std::string> Parsed::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& g : given)
        if (g.first == name) out.push_back(g.second);
    return out;
}

Parsed parse(const Program& program, int argc, const char* const* argv) {
    Parsed p;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            if (p.operands.size() >= program.maxOperands) return failure("unexpected argument " + quoted(arg));
            p.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            p.kind = Parsed::help;
            return p;
        }
        if (arg == "--version") {
            p.kind = Parsed::version;
            return p;
        }
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const Option* option = name.size() > 2 && name.substr(0, 2) == "--" ? find(program, name.substr(2)) : nullptr;
        if (!option) return failure("unknown option " + quoted(name));
        std::string value;
        if (!option->valueName) {
            if (eq != std::string_view::npos) return failure(std::string(name) + " takes no value");
        } else if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return failure(std::string(name) + " needs a value");
        }
        p.given.emplace_back(option->name, std::move(value));
    }
    return p;
}

std::string helpText(const Program& program) {
    std::size_t column = std::string_view(kHelpTag).size();
    for (const Option& o : program.options) column = std::max(column, tagOf(o).size());
    column += kIndent + kGap;
    std::string text =
        std::string("Usage: ") + program.name + " " + program.usage + "\n" + program.description + "\n\n";
    text += "Options:\n";
    for (const Option& o : program.options) text += helpRow(tagOf(o), o.help, column);
    text += helpRow(kHelpTag, kHelpLine, column);
    text += helpRow(kVersionTag, kVersionLine, column);
    if (*program.epilog) text += std::string("\n") + program.epilog;
    return text;
}

std::string versionText(std::string_view programName) {
    return std::string(programName) + " " + kVersion + "\n";
}

int usageError(const Program& program, const std::string& message, std::FILE* err) {
    std::fprintf(err, "%s: %s (see --help)\n", program.name, message.c_str());
    return kExitUsage;
}

std::optional<int> finishEarly(const Program& program, const Parsed& parsed, std::FILE* out, std::FILE* err) {
    switch (parsed.kind) {
        case Parsed::run:
            return std::nullopt;
        case Parsed::help:
            std::fputs(helpText(program).c_str(), out);
            return 0;
        case Parsed::version:
            std::fputs(versionText(program.name).c_str(), out);
            return 0;
        case Parsed::error:
            break;
    }
    return usageError(program, parsed.message, err);
}

}  // namespace cli
