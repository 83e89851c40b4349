#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Processes.h"
#include "Version.h"

namespace {

constexpr int kTimeoutMs = 20000;
const char* const kPrograms[] = {"vantel", "vantelce", "skyscope", "vantel-ttff", "vantel-decode", "receiver-sim"};

std::string programPath(const std::string& name) {
    return std::string(VANTEL_BIN_DIR) + "/" + name;
}

// As on a console or in CI: no X, no Wayland, no platform chosen.
void withoutDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(v);
}

std::set<std::string> longOptionsIn(const std::string& text) {
    std::set<std::string> names;
    const std::regex option("--[a-z0-9][a-z0-9-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

// Options of the --help text: those on the lines that introduce options.
std::set<std::string> helpOptions(const std::string& help) {
    std::istringstream lines(help);
    std::string tags;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, std::regex("^ +-"))) tags += line + "\n";
    return longOptionsIn(tags);
}

// Options of the man page: those in the tag line after each .TP.
std::set<std::string> manOptions(const std::string& page) {
    std::istringstream lines(page);
    std::string tags;
    bool tag = false;
    for (std::string line; std::getline(lines, line); tag = line == ".TP") {
        if (!tag) continue;
        for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
        tags += line + "\n";
    }
    return longOptionsIn(tags);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Program : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { withoutDisplay(); }
    ProgramResult run(std::vector<std::string> args) { return runProgram(programPath(GetParam()), args, kTimeoutMs); }
};

TEST_P(Program, HelpAndVersionNeedNoDisplay) {
    const ProgramResult help = run({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + GetParam(), 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const ProgramResult version = run({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(GetParam()) + " " + cli::kVersion + "\n");
}

TEST_P(Program, UnknownOptionAndStrayArgumentGiveOneLineAndExitTwo) {
    const std::string prefix = std::string(GetParam()) + ": ";
    struct Call {
        std::vector<std::string> args;
        std::string message;
    };
    // vantel-decode takes one FILE: a second one is the stray argument.
    const bool takesFile = std::string(GetParam()) == "vantel-decode";
    const Call calls[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--bogus", "1"}, "unknown option \"--bogus\""},
        {takesFile ? std::vector<std::string>{"-", "stray"} : std::vector<std::string>{"stray"},
         "unexpected argument \"stray\""},
    };
    for (const Call& c : calls) {
        const ProgramResult r = run(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, prefix + c.message + " (see --help)\n");
    }
}

TEST_P(Program, ManPageListsExactlyTheOptionsOfHelp) {
    const std::string page = readFile(std::string(VANTEL_SOURCE_DIR) + "/docs/man/" + GetParam() + ".1");
    ASSERT_FALSE(page.empty());
    const ProgramResult help = run({"--help"});
    ASSERT_EQ(help.status, 0);
    const std::set<std::string> inHelp = helpOptions(help.out);
    EXPECT_TRUE(inHelp.count("--help") && inHelp.count("--version")) << help.out;
    EXPECT_EQ(manOptions(page), inHelp);
}

// Started from a terminal, the desktop tool tells it why what the command
// line asked for failed (the window shows it in a box as well).
TEST(ProgramErrors, VantelSaysOnStderrWhyAPortOrReplayFromTheCommandLineFailed) {
    char folder[] = "/tmp/vantel-errors-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    struct Call {
        std::vector<std::string> args;
        std::string line;
    };
    const Call calls[] = {
        {{"--replay", "/nonexistent/run.txt"}, "vantel: /nonexistent/run.txt: No such file or directory\n"},
        {{"--port", "/dev/vantel-no-such-port", "--open"}, "vantel: /dev/vantel-no-such-port: no such device\n"},
    };
    for (const Call& c : calls) {
        const ProgramResult r = runProgram(programPath("vantel"), c.args, kTimeoutMs, -1, SIGTERM, true);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.line) << r.err;
    }
    for (const char* v : {"QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) unsetenv(v);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(All, Program, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
