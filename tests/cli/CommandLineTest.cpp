#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

const cli::Program kProgram{"tool",
                            "[--port NAME] [--open] [FILE]",
                            "A test program.",
                            {{"port", "NAME", "port to select"},
                             {"open", nullptr, "open at start"},
                             {"mode", "MODE", "hot or cold\nor a number"}},
                            1};

struct Row {
    const char* name;
    std::vector<const char*> args;
    cli::Parsed::Kind kind;
    std::string message;  // for an error
    std::vector<std::pair<std::string, std::string>> given = {};
    std::vector<std::string> operands = {};
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class CommandLine : public testing::TestWithParam<Row> {};

TEST_P(CommandLine, GivesKindOptionsOperandsOrTheError) {
    const Row& row = GetParam();
    std::vector<const char*> argv = {"tool"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    const cli::Parsed p = cli::parse(kProgram, static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(p.kind, row.kind);
    EXPECT_EQ(p.message, row.message);
    if (row.kind != cli::Parsed::run) return;
    EXPECT_EQ(p.given, row.given);
    EXPECT_EQ(p.operands, row.operands);
}

using K = cli::Parsed;
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLine,
    testing::Values(Row{"nothing", {}, K::run, ""},
                    Row{"valueAfterTheName", {"--port", "COM3"}, K::run, "", {{"port", "COM3"}}},
                    Row{"valueAfterEquals", {"--port=/dev/ttyUSB0"}, K::run, "", {{"port", "/dev/ttyUSB0"}}},
                    Row{"emptyValueAfterEquals", {"--port="}, K::run, "", {{"port", ""}}},
                    Row{"flagAndOperand", {"--open", "log.nmea"}, K::run, "", {{"open", ""}}, {"log.nmea"}},
                    Row{"dashIsAnOperand", {"-"}, K::run, "", {}, {"-"}},
                    Row{"optionsEndAtDoubleDash", {"--", "--open"}, K::run, "", {}, {"--open"}},
                    Row{"aValueMayStartWithDashes", {"--port", "--open"}, K::run, "", {{"port", "--open"}}},
                    Row{"help", {"--open", "--help"}, K::help, ""}, Row{"shortHelp", {"-h"}, K::help, ""},
                    Row{"version", {"--version"}, K::version, ""},
                    Row{"unknownOptionLast", {"--bogus"}, K::error, "unknown option \"--bogus\""},
                    Row{"unknownOptionWithValue", {"--bogus=1"}, K::error, "unknown option \"--bogus\""},
                    Row{"unknownShortOption", {"-x"}, K::error, "unknown option \"-x\""},
                    Row{"singleDashLongName", {"-port", "COM1"}, K::error, "unknown option \"-port\""},
                    Row{"missingValue", {"--port"}, K::error, "--port needs a value"},
                    Row{"flagWithValue", {"--open=yes"}, K::error, "--open takes no value"},
                    Row{"surplusOperand", {"a.nmea", "b.nmea"}, K::error, "unexpected argument \"b.nmea\""},
                    Row{"errorBeforeHelp", {"--bogus", "--help"}, K::error, "unknown option \"--bogus\""}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(CommandLineValues, LastValueWinsAndAllAreKeptInOrder) {
    const char* argv[] = {"tool", "--port", "A", "--open", "--port=B"};
    const cli::Parsed p = cli::parse(kProgram, 5, argv);
    EXPECT_TRUE(p.isSet("open"));
    EXPECT_FALSE(p.isSet("mode"));
    EXPECT_EQ(p.value("port"), "B");
    EXPECT_EQ(p.value("mode"), "");
    EXPECT_EQ(p.values("port"), (std::vector<std::string>{"A", "B"}));
}

TEST(CommandLineHelp, ListsEveryOptionInOneAlignedColumn) {
    EXPECT_EQ(cli::helpText(kProgram),
              "Usage: tool [--port NAME] [--open] [FILE]\n"
              "A test program.\n"
              "\n"
              "Options:\n"
              "  --port NAME  port to select\n"
              "  --open       open at start\n"
              "  --mode MODE  hot or cold\n"
              "               or a number\n"
              "  -h, --help   print this help and exit\n"
              "  --version    print the version and exit\n");
}

}  // namespace
