#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <typeinfo>

#include "SteadySlider.h"
#include "TrafficBox.h"
#include "TrafficBoxView.h"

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
        {"CR LF is one line end", "", "1\r\n2\r\n", {5, 1}, "1\n2\n"},
        {"a CR ending one piece and an LF starting the next are two", "1\r", "\n2", {5, 1}, "1\n\n2"},
        {"open line keeps its newest characters", "1\nab", "cdefgh", {3, 2, LineCount::blocks, 5}, "1\ndefgh"},
        {"ended lines are not cut", "", "abcdefgh\n", {3, 2, LineCount::blocks, 5}, "abcdefgh\n"},
        {"bytes above 0x7F are Latin-1 characters", "", "\xB0\xFF", {3, 2}, "\u00B0\u00FF"},
    };
    for (const Case& k : cases) {
        views::TrafficBoxView box;
        views::TrafficBox traffic(box, k.limits);
        traffic.append(k.before);
        traffic.append(k.text);
        EXPECT_EQ(box.text(), QString::fromUtf8(k.after)) << k.name;
        EXPECT_TRUE(box.atEnd()) << k.name;
    }
}

// What one show puts on screen for many pieces equals what a show after
// each piece puts there: batching changes only how often the widget works.
TEST(TrafficBox, ShowingOncePerBatchShowsWhatShowingEachPieceShows) {
    const TrafficBoxLimits limits[] = {{200, 20, LineCount::blocks, 4096}, {30, 20, LineCount::completeLines, 64}};
    for (const TrafficBoxLimits& l : limits) {
        views::TrafficBoxView eachBox, batchBox;
        views::TrafficBox each(eachBox, l), batch(batchBox, l);
        for (int i = 0; i < 3000; ++i) {
            // Whole lines, CR-only bursts, lines in pieces and a long open line.
            std::string piece = "$GPGGA," + std::to_string(i);
            if (i % 7 == 0) piece += "\r\n";
            if (i % 11 == 0) piece += std::string(i % 50, '\r');
            if (i % 13 == 0) piece += std::string(100, 'x');
            each.append(piece);
            batch.add(piece);
            if (i % 97 == 0) batch.show();
        }
        batch.show();
        EXPECT_EQ(batchBox.text(), eachBox.text()) << l.maxLines;
        EXPECT_EQ(batchBox.lineCount(), eachBox.lineCount());
        EXPECT_TRUE(batchBox.atEnd());
    }
}

// A shown box follows its newest line, whether each piece is shown or a
// batch of them, after the top was trimmed and after the user scrolled
// away from the end.
TEST(TrafficBox, AShownBoxEndsAtItsNewestLine) {
    views::TrafficBoxView box;
    box.resize(300, 120);
    box.show();
    views::TrafficBox traffic(box, {200, 20, LineCount::blocks, 4096});
    const auto newestLineShown = [&] {
        return box.lineAt(QPoint(2, box.viewport()->height() - 3)) >= box.lineCount() - 2;
    };
    for (int i = 0; i < 500; ++i) {
        traffic.append("$GPGGA," + std::to_string(i) + "\r\n");
        if (i % 50 == 0) {
            ASSERT_TRUE(newestLineShown()) << i;
        }
    }
    for (int i = 0; i < 300; ++i) traffic.add("$GPRMC," + std::to_string(i) + "\r\n");
    traffic.show();
    EXPECT_TRUE(newestLineShown());
    box.verticalScrollBar()->setValue(0);
    ASSERT_FALSE(newestLineShown());
    traffic.append("$GPGSA,last\r\n");
    EXPECT_TRUE(newestLineShown());
    EXPECT_TRUE(box.atEnd());
}

// Whatever the line ends, a flood leaves the box within its limits, with
// the newest text at its end.
TEST(TrafficBox, KeepsItsBoundUnderFloodsOfEmptyLines) {
    struct Case {
        const char* name;
        std::string piece;
    };
    const Case cases[] = {
        {"lone CR", std::string(4096, '\r')},
        {"lone LF", "\n"},
        {"CR LF", "\r\n"},
        {"mixed", "\r\n\n\r\r$GPGGA,1\r\n\n\r"},
    };
    constexpr TrafficBoxLimits kLimits{200, 20, LineCount::blocks, 4096};
    for (const Case& k : cases) {
        views::TrafficBoxView box;
        views::TrafficBox traffic(box, kLimits);
        for (int slice = 0; slice < 20; ++slice) {
            for (int i = 0; i < 100; ++i) traffic.add(k.piece);
            traffic.show();
            ASSERT_LE(box.lineCount(), 221) << k.name;
        }
        traffic.append("newest\n");
        EXPECT_LE(box.lineCount(), 221) << k.name;
        EXPECT_EQ(box.line(box.lineCount() - 2), "newest") << k.name;
        EXPECT_LE(box.text().size() + 1, 221 * 20) << k.name;
    }
}

// Slices within one frame of the last show wait for the frame's end, then
// show together; after a quiet frame a slice shows at once.
TEST(TrafficBox, ShowSoonShowsAtMostOncePerFrameAndNothingIsLeftBehind) {
    views::TrafficBoxView box;
    views::TrafficBox traffic(box, {200, 20});
    traffic.add("1\n");
    traffic.showSoon();
    EXPECT_EQ(box.text(), "1\n");
    for (const char* slice : {"2\n", "3\n", "4"}) {
        traffic.add(slice);
        traffic.showSoon();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.text() == "1\n2\n3\n4"; }, 5000));
    QTest::qWait(40);
    traffic.add("5");
    traffic.showSoon();
    EXPECT_EQ(box.text(), "1\n2\n3\n45");
}

}  // namespace

// The traffic box's scroll bar and the replay's slider skip the repaints
// that would draw what they show already, and never one that would not:
// after every batch of changes, what is on the screen is what the bar would
// paint now.
template <typename Bar>
void showsWhatItWouldPaintNow(Qt::Orientation orientation, QSize size) {
    Bar bar(orientation);
    bar.resize(size);
    bar.setPageStep(5);
    bar.setRange(0, 1000);
    bar.setValue(1000);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++count;
            return false;
        }
    } counter(paints);
    bar.installEventFilter(&counter);
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return bar.screen()->grabWindow(bar.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto fresh = [&] { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    struct Step {
        const char* name;
        int maximum;
        int value;
    };
    // The first two leave the handle where it is: those repaints are the
    // ones skipped.
    const Step steps[] = {
        {"range grows, value follows to the end", 1010, 1010},
        {"range shrinks by a trim, value at the end", 990, 990},
        {"value leaves the end", 990, 500},
        {"value at the start", 990, 0},
        {"back to the end", 990, 990},
        {"a short range", 3, 3},
        {"no range at all", 0, 0},
    };
    QImage last = onScreen();
    for (const Step& s : steps) {
        SCOPED_TRACE(typeid(Bar).name());
        const int before = paints;
        bar.setRange(0, s.maximum);
        bar.setValue(s.value);
        const QImage shown = onScreen();
        const bool repainted = paints > before;
        // A rendering for the test paints the bar too: it comes last.
        const QImage now = fresh();
        EXPECT_EQ(shown, now) << s.name;
        EXPECT_EQ(repainted, now != last) << s.name;
        if (&s - steps < 2) {
            EXPECT_FALSE(repainted) << s.name;
        }
        last = now;
    }
}

TEST(Steady, ShowsWhatItWouldPaintNowWithoutRepaintingWhatIsDrawnAlready) {
    showsWhatItWouldPaintNow<views::SteadyScrollBar>(Qt::Vertical, QSize(16, 200));
    showsWhatItWouldPaintNow<views::SteadySlider>(Qt::Horizontal, QSize(400, 20));
}

// Following the end moves the pixels drawn already and paints only what is
// new: the screen still shows exactly what the box would paint now, with
// lines of one row and wrapped ones, an open line growing, and the top
// trimmed.
TEST(TrafficBox, OnScreenAfterFollowingTheEndIsWhatTheBoxPaints) {
    views::TrafficBoxView box;
    box.setVerticalScrollBar(new views::SteadyScrollBar(Qt::Vertical));
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.resize(300, 90);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    views::TrafficBox traffic(box, {200, 20, LineCount::blocks, 4096});
    for (int epoch = 0; epoch < 60; ++epoch) {
        for (int line = 0; line < 6; ++line)
            traffic.add("$GPGSV,3," + std::to_string(line) + ",12,02,10,031,25,05,16,062," + std::to_string(epoch) +
                        "\r\n");
        if (epoch % 3 == 0)
            traffic.add("$GPTXT,01,01,02,a text long enough to wrap in the box " + std::to_string(epoch) + "\r\n");
        traffic.add("$GPGSA,A,3,");
        traffic.show();
        traffic.add(std::to_string(epoch) + "\r\n");
        if (epoch % 2 == 0) traffic.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (epoch % 3 != 2) continue;
        const QImage shown = box.screen()->grabWindow(box.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown, box.grab().toImage().convertToFormat(QImage::Format_RGB32)) << epoch;
    }
}
