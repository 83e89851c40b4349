#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "TrafficBox.h"

namespace {

using views::LineCount;
using views::TrafficBoxLimits;

TEST(TrafficBox, TrimsByItsOwnLineCountThenAppendsAtTheEnd) {
    struct Case {
        const char* name;
        const char* before;
        const char* text;
        TrafficBoxLimits limits;
        const char* after;
    };
    const Case cases[] = {
        {"under the limit", "1\n2\n", "x", {3, 2}, "1\n2\nx"},
        // Three lines and the empty block after them: four blocks, past three.
        {"blocks: the empty last block counts", "1\n2\n3\n", "x", {3, 2}, "3\nx"},
        {"complete lines: three is not past three", "1\n2\n3\n", "x", {3, 2, LineCount::completeLines}, "1\n2\n3\nx"},
        {"complete lines: an open line counts", "1\n2\n3\n4", "x", {3, 2, LineCount::completeLines}, "3\n4x"},
        {"trimmed before the append", "1\n2\n3", "\n4", {2, 1}, "2\n3\n4"},
        {"a burst past the limit keeps the newest lines", "", "1\n2\n3\n4\n5\n6", {3, 1}, "4\n5\n6"},
        {"CR-only lines count as lines", "a\n", "1\r2\r3\r4\r5\r6", {3, 1}, "4\n5\n6"},
        {"open line keeps its newest characters", "1\nab", "cdefgh", {3, 2, LineCount::blocks, 5}, "1\ndefgh"},
        {"ended lines are not cut", "", "abcdefgh\n", {3, 2, LineCount::blocks, 5}, "abcdefgh\n"},
    };
    for (const Case& k : cases) {
        QPlainTextEdit box;
        box.setPlainText(QString::fromLatin1(k.before));
        views::appendToTrafficBox(box, QString::fromLatin1(k.text), k.limits);
        EXPECT_EQ(box.toPlainText(), QString::fromLatin1(k.after)) << k.name;
        EXPECT_TRUE(box.textCursor().atEnd()) << k.name;
    }
}

}  // namespace
