#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "LineCutter.h"

using namespace viewer;
using namespace std::string_literals;

namespace {

struct CutCase {
    const char* name;
    std::string stream;
    std::vector<std::string> lines;
};

const std::string k512Nines(512, '9');

const CutCase kCases[] = {
    {"CR ends a sentence, the LF after it is a line of its own and dropped", "$GPGGA,1*00\r\n", {"$GPGGA,1*00\r"}},
    {"LF alone ends a sentence", "$GPGSA,A*00\n$GPRMC*00\n", {"$GPGSA,A*00\n", "$GPRMC*00\n"}},
    {"boot text, blank lines and a leading space are dropped", "boot text\r\n\r\n $GPGGA\r$GPGSV\r", {"$GPGSV\r"}},
    {"two sentences spliced into one line stay one line", "$GPGGA,1$GPRMC,2\r", {"$GPGGA,1$GPRMC,2\r"}},
    {"NUL bytes are kept", "$GP\0GGA\r"s, {"$GP\0GGA\r"s}},
    {"an unfinished line is not handed on", "$GPGSA,A\r$GPRMC,1", {"$GPGSA,A\r"}},
    {"513 bytes end a line, the next starts afresh", "$" + k512Nines + "$GPGSA\r", {"$" + k512Nines, "$GPGSA\r"}},
    {"a line end as the 513th byte stays in the line",
     "$" + k512Nines.substr(1) + "\r\n",
     {"$" + k512Nines.substr(1) + "\r"}},
    {"the CR after a 513-byte line is dropped", "$" + k512Nines + "\r\n$A\r", {"$" + k512Nines, "$A\r"}},
    {"a long text line is cut at 513 too", std::string(513, 'x') + "$GPGSA\r", {"$GPGSA\r"}},
    {"a \"$\" as 513th byte of a text line goes with it", std::string(512, 'x') + "$GPGSA\r", {}},
};

std::vector<std::string> cut(const std::vector<std::string_view>& reads) {
    LineCutter cutter;
    std::vector<std::string> lines;
    for (std::string_view read : reads) {
        EXPECT_TRUE(cutter.feed(read, [&](std::string_view line) {
            lines.emplace_back(line);
            return true;
        }));
    }
    return lines;
}

}  // namespace

TEST(LineCutter, CutsAtLineEndsAndTheLimitAndHandsOnOnlyDollarLinesWhateverTheReads) {
    for (const CutCase& c : kCases) {
        EXPECT_EQ(cut({c.stream}), c.lines) << c.name << " (one read)";
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < c.stream.size(); ++i) bytes.push_back(std::string_view(c.stream).substr(i, 1));
        EXPECT_EQ(cut(bytes), c.lines) << c.name << " (one byte per read)";
    }
}

TEST(LineCutter, AHandlerRefusingMoreLeavesTheRestOfTheReadUnread) {
    LineCutter cutter;
    std::vector<std::string> lines;
    bool more = false;
    const auto record = [&](std::string_view line) {
        lines.emplace_back(line);
        return more;
    };
    EXPECT_FALSE(cutter.feed("$GPGGA\r$GPGSA\r$GP", record));
    more = true;
    EXPECT_TRUE(cutter.feed("$GPRMC\r", record));
    EXPECT_EQ(lines, (std::vector<std::string>{"$GPGGA\r", "$GPRMC\r"}));
}
