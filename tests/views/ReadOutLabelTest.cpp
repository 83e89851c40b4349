#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>
#include <utility>

#include "ReadOutLabel.h"

namespace {

QImage drawn(QLabel& label) {
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A read-out draws what a QLabel of the same settings draws, pixel for
// pixel: the texts the window shows, kerned pairs, texts the quick road
// must hand back (joined pairs, other faces, right-to-left), texts too wide, in sunken fields
// with an indent as the window's read-outs and bare as the replay position,
// at heights that centre the line on a half pixel as well as on a whole one.
TEST(ReadOutLabel, DrawsWhatALabelOfTheSameSettingsDraws) {
    const char* const texts[] = {"N48 07'00.00\"",
                                 "E011 31'02.71\"",
                                 "07'00.38\"",
                                 "545.4m",
                                 "12.3 Km/h",
                                 "084.4 ",
                                 "00:00:00",
                                 "23:59:59",
                                 "  Date",
                                 "23/03/94",
                                 "0.90",
                                 "NA",
                                 "3D",
                                 "unknown",
                                 "V1.2.3 build 4711",
                                 "12",
                                 "0",
                                 "0 ",
                                 "AV To Wa",
                                 "fi fl ffi",
                                 "x\u0301",
                                 "\u05D0\u05D1",
                                 "\u4E2D\u6587",
                                 "\u00B0C",
                                 "12:34:56 UTC   epoch 1234 of 3600\u2026",
                                 "a text much longer than its field could ever show in one line",
                                 "WAAS",
                                 "File",
                                 "Tokyo LYNX",
                                 "P.F. Y,T.",
                                 "12km/h",
                                 "epoch 7 of 9\u2026",
                                 "AVAVAVAV",
                                 "T\u00B0",
                                 "\u00C5V"};
    const char* const fonts[] = {"DejaVu Sans", "DejaVu Serif"};
    struct Look {
        const char* name;
        bool sunken;
        int indent;
        int height;
    };
    const Look looks[] = {{"read-out", true, 2, 16},
                          {"read-out, odd height", true, 2, 17},
                          {"bare", false, -1, 19},
                          {"bare, tight", false, -1, 12}};
    for (const char* family : fonts) {
        for (int size : {8, 9, 11}) {
            for (const Look& look : looks) {
                for (const char* t : texts) {
                    const QString text = QString::fromUtf8(t);
                    QLabel reference(text);
                    views::ReadOutLabel readOut(text);
                    for (QLabel* l : {&reference, static_cast<QLabel*>(&readOut)}) {
                        l->setFont(QFont(QString::fromLatin1(family), size));
                        l->setTextFormat(Qt::PlainText);
                        if (look.sunken) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                        l->setIndent(look.indent);
                        l->resize(150, look.height);
                    }
                    EXPECT_EQ(drawn(readOut), drawn(reference))
                        << family << " " << size << " " << look.name << ": " << t;
                }
            }
        }
    }
}

// A new text repaints the part of the field it changed: what is on the
// screen then is what the field would paint whole, whether the text ticks
// on by a digit, grows, shrinks, kerns differently, leaves the quick road
// or follows another text before that one was painted.
TEST(ReadOutLabel, OnScreenAfterANewTextIsWhatItPaintsWhole) {
    const char* const texts[] = {"12:00:00", "12:00:01",  "12:00:09",  "12:00:10", "12:59:59", "13:00:00",
                                 "0 Km/h",   "12 Km/h",   "12.5 Km/h", "AV",       "A",        "WAVE",
                                 "fi",       "0'00.00\"", "7'59.99\"", "",         "x",        "07'00.38\"",
                                 "ff/ff",    "ff/fj",     "Vf/",       "Vj/",      "Wf",       "W7"};
    // Italic glyphs reach past their advance: their old ink must go too.
    for (const auto& [sunken, italic] : {std::pair{true, false}, {false, false}, {true, true}}) {
        views::ReadOutLabel readOut(QStringLiteral("00:00:00"));
        QFont font(QStringLiteral("DejaVu Serif"), 11);
        font.setItalic(italic);
        readOut.setFont(font);
        readOut.setTextFormat(Qt::PlainText);
        if (sunken) readOut.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        readOut.setIndent(sunken ? 2 : -1);
        readOut.resize(90, 17);
        readOut.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&readOut));
        for (const char* const& t : texts) {
            // Every other text follows another that was not painted yet.
            if ((&t - texts) % 2 == 0) readOut.showText(QStringLiteral("88:88:88"));
            readOut.showText(QString::fromUtf8(t));
            EXPECT_EQ(readOut.text(), QString::fromUtf8(t));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const QImage shown =
                readOut.screen()->grabWindow(readOut.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(shown, drawn(readOut)) << (sunken ? "sunken" : "bare") << (italic ? " italic: " : ": ") << t;
        }
    }
}

// New texts wait for the window's next paint, which repaints what changed
// from the text on the screen to the last one: a count that climbs through
// an epoch's sentences and ends where it was is not repainted at all, and a
// read-out in a window of other widgets is repainted with them.
TEST(ReadOutLabel, RepaintsFromTheTextOnTheScreenToTheLastOneShown) {
    struct Paints : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            n += e->type() == QEvent::Paint;
            return false;
        }
    };
    QWidget window;
    window.resize(200, 60);
    views::ReadOutLabel readOut(QStringLiteral("30"), &window);
    readOut.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    readOut.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    readOut.setIndent(2);
    readOut.setGeometry(10, 10, 90, 17);
    QLabel other(QStringLiteral("other"), &window);
    other.setGeometry(110, 10, 80, 17);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto onScreen = [&] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(readOut.geometry());
    };
    Paints paints;
    readOut.installEventFilter(&paints);
    onScreen();
    paints.n = 0;
    for (const char* t : {"6", "12", "18", "30"}) readOut.showText(QString::fromLatin1(t));
    EXPECT_EQ(readOut.text(), QStringLiteral("30"));
    // (A grab of the read-out paints it too: the paints are counted first.)
    QImage shown = onScreen();
    EXPECT_EQ(paints.n, 0) << "came back to the text on the screen";
    EXPECT_EQ(shown, drawn(readOut));
    paints.n = 0;
    for (const char* t : {"6", "36"}) readOut.showText(QString::fromLatin1(t));
    other.setText(QStringLiteral("changed"));
    shown = onScreen();
    EXPECT_GT(paints.n, 0);
    EXPECT_EQ(shown, drawn(readOut));
    // Hidden meanwhile, then shown: what it shows is its text.
    readOut.showText(QStringLiteral("7"));
    readOut.hide();
    readOut.showText(QStringLiteral("8"));
    readOut.show();
    EXPECT_EQ(onScreen(), drawn(readOut));
}

}  // namespace
