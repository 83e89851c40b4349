#include <gtest/gtest.h>

#include <random>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <deque>
#include <string>

#include "SteadySlider.h"
#include "TrafficBox.h"
#include "TrafficBoxView.h"

namespace {

using views::TrafficBoxView;

// How each window sets up its box: the desktop's wraps at word boundaries
// with a vertical bar always shown; the pocket one wraps anywhere, has no
// horizontal bar and keeps rows at its top for the counts laid over it.
struct Setting {
    const char* name;
    QSize size;
    QFont font;
    QTextOption::WrapMode wrap;
    bool steadyBarAlwaysOn;
    int topMargin;
};

QFont pocketFont() {
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(11);
    return f;
}

const Setting kSettings[] = {
    {"desktop", QSize(381, 84), QFont(), QTextOption::WrapAtWordBoundaryOrAnywhere, true, 0},
    {"pocket", QSize(268, 68), pocketFont(), QTextOption::WrapAnywhere, false, 26},
};

template <typename Box>
struct WithTopMargin : Box {
    explicit WithTopMargin(int top) { this->setViewportMargins(0, top, 0, 0); }
};

template <typename Box>
void setUp(Box& box, const Setting& s) {
    box.setFont(s.font);
    box.setWordWrapMode(s.wrap);
    if (s.steadyBarAlwaysOn) {
        box.setVerticalScrollBar(new views::SteadyScrollBar(Qt::Vertical));
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    box.resize(s.size);
    box.show();
}

std::deque<QString> linesOf(const QString& text) {
    std::deque<QString> lines;
    for (const QString& l : text.split(u'\n')) lines.push_back(l);
    return lines;
}

// Scrolls a plain text edit to its end as the traffic box did: with its
// viewport's updates held, so that it takes its new top without keeping a
// fraction of a pixel from the scroll.
void scrollToEnd(QPlainTextEdit& edit) {
    QScrollBar* bar = edit.verticalScrollBar();
    edit.viewport()->setUpdatesEnabled(false);
    bar->setValue(bar->maximum());
    edit.viewport()->setUpdatesEnabled(true);
}

// A read-only plain text edit and the view, set up alike, side by side.
struct SideBySide {
    WithTopMargin<QPlainTextEdit> edit;
    WithTopMargin<TrafficBoxView> view;
    explicit SideBySide(const Setting& s) : edit(s.topMargin), view(s.topMargin) {
        edit.setReadOnly(true);
        setUp(edit, s);
        setUp(view, s);
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&edit) && QTest::qWaitForWindowExposed(&view); }
    void show(const QString& text) {
        edit.setPlainText(text);
        scrollToEnd(edit);
        view.setLines(linesOf(text), 0);
    }
};

// The edit and the view of each window's setting, showing the text side by
// side, for a check of both.
template <typename Check>
void inEachSetting(const QString& text, Check check) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        SideBySide both(s);
        ASSERT_TRUE(both.exposed());
        both.show(text);
        check(both.edit, both.view);
    }
}

QImage picture(QWidget& w) {
    QCoreApplication::processEvents();
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString manyLines() {
    QString text;
    for (int i = 0; i < 60; ++i) {
        text += QStringLiteral("$GPGSV,3,%1,12,02,10,031,25,05,16,062,31,09,12,295,,12,75,128,44*7%1\n").arg(i % 10);
        if (i % 7 == 0)
            text += QStringLiteral("a line of words that wraps at a blank in a wide box, number %1\n").arg(i);
        if (i % 11 == 0) text += u'\n';
    }
    return text + QStringLiteral("$GPGSA,A,3,04,05");
}

const struct {
    const char* name;
    QString text;
} kTexts[] = {
    {"empty", QString()},
    {"short lines", QStringLiteral("$GPGGA,1\n$GPRMC,2\n")},
    {"a line longer than the width",
     QStringLiteral("$GPGSV,3,1,12,02,10,031,25,05,16,062,31,09,12,295,,12,75,128,44*76,"
                    "$GPGSV,3,2,12,15,28,215,36,17,31,110,40,19,06,040,,22,45,300,38*7A\nnext")},
    {"words wrap at blanks", QStringLiteral("$GPTXT,01,01,02,ANTENNA OPEN and a few more words to wrap at\n")},
    {"empty lines", QStringLiteral("a\n\n\nb\n\n")},
    {"the open line without a line end", QStringLiteral("$GPGGA,1\n$GPGSA,A,3,04")},
    {"Latin-1 and a tab", QStringLiteral("deg \u00B0 \u00FF\tafter a tab\n")},
    {"scrolled to the end", manyLines()},
};

// The view draws what a read-only plain text edit of the same text and size
// draws, scrolled to its end, with and without a selection.
TEST(TrafficBoxView, PaintsWhatAPlainTextEditPaints) {
    for (const Setting& s : kSettings) {
        for (const auto& t : kTexts) {
            SCOPED_TRACE(std::string(s.name) + ": " + t.name);
            SideBySide both(s);
            ASSERT_TRUE(both.exposed());
            both.show(t.text);
            auto& [edit, view] = both;
            EXPECT_EQ(view.verticalScrollBar()->maximum(), edit.verticalScrollBar()->maximum());
            EXPECT_EQ(view.verticalScrollBar()->pageStep(), edit.verticalScrollBar()->pageStep());
            EXPECT_TRUE(picture(view) == picture(edit));
            edit.selectAll();
            view.selectAll();
            EXPECT_TRUE(picture(view) == picture(edit));
        }
    }
}

// A receiver's traffic at the window's width wraps each sentence onto two
// or three lines; selections from the middle of one wrapped line to the
// middle of another, or within one, look as the text edit's.
TEST(TrafficBoxView, PaintsWrappedTrafficAndPartSelectionsAsAPlainTextEdit) {
    const QString epoch = QStringLiteral(
        "$GPGGA,123519.00,4807.03812,N,01131.00047,E,1,08,0.9,545.4,M,46.9,M,,*47\n"
        "$GPRMC,123519.00,A,4807.03812,N,01131.00047,E,022.4,084.4,230394,003.1,W,A*6A\n"
        "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\n"
        "$GPGSV,3,1,12,02,10,031,25,05,16,062,31,09,12,295,,12,75,128,44*76\n"
        "$GPGSV,3,2,12,15,28,215,36,17,31,110,40,19,06,040,,22,45,300,38*7A\n"
        "$GPTXT,01,01,02,ANTENNA OPEN*25\n");
    const QString text = epoch + epoch + QStringLiteral("$GPGGA,123520.00,4807.03815,N,01131.0");
    inEachSetting(text, [&](QPlainTextEdit& edit, TrafficBoxView& view) {
        EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(view.verticalScrollBar()->maximum(), edit.verticalScrollBar()->maximum());
        EXPECT_TRUE(picture(view) == picture(edit));
        const qsizetype end = text.size();
        for (const auto& [from, to] : {std::pair(end - 140, end - 30), {end - 100, end - 90}, {end - 75, end - 5}}) {
            QTextCursor cursor = edit.textCursor();
            cursor.setPosition(static_cast<int>(from));
            cursor.setPosition(static_cast<int>(to), QTextCursor::KeepAnchor);
            // Setting the edit's cursor scrolls to it: back to the end.
            edit.setTextCursor(cursor);
            scrollToEnd(edit);
            view.selectRange(from, to);
            EXPECT_EQ(view.selectedText(), cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
            EXPECT_TRUE(picture(view) == picture(edit)) << from << "-" << to;
        }
    });
}

// A drag selects the characters a plain text edit selects for the same
// drag, and looks the same; a shift-click moves the selection's end.
TEST(TrafficBoxView, SelectsWithTheMouseAsAPlainTextEditDoes) {
    const QString text = manyLines();
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        SideBySide both(s);
        ASSERT_TRUE(both.exposed());
        both.show(text);
        auto& [edit, view] = both;
        const auto selected = [&] {
            return edit.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
        };
        const QPoint from(30, 5), to(120, view.viewport()->height() - 8), further(60, 20);
        for (QWidget* w : {edit.viewport(), view.viewport()}) {
            QTest::mousePress(w, Qt::LeftButton, {}, from);
            QTest::mouseMove(w, QPoint(80, 12));
            QTest::mouseMove(w, to);
            QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        }
        ASSERT_FALSE(view.selectedText().isEmpty());
        EXPECT_EQ(view.selectedText(), selected());
        EXPECT_TRUE(picture(view) == picture(edit));
        for (QWidget* w : {edit.viewport(), view.viewport()})
            QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, further);
        EXPECT_EQ(view.selectedText(), selected());
        // Words: a field, a part of a number, a separator, past a line's
        // end; each point well inside a row of both fonts.
        for (const QPoint at : {QPoint(40, 6), QPoint(95, 19), QPoint(60, 32), QPoint(200, 32), QPoint(300, 19)}) {
            for (QWidget* w : {edit.viewport(), view.viewport()}) QTest::mouseDClick(w, Qt::LeftButton, {}, at);
            EXPECT_EQ(view.selectedText(), selected()) << at.x() << "," << at.y();
        }
        // A third click takes the whole line.
        for (QWidget* w : {edit.viewport(), view.viewport()}) {
            QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(60, 19));
            QTest::mousePress(w, Qt::LeftButton, {}, QPoint(60, 19));
            QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(60, 19));
        }
        EXPECT_FALSE(view.selectedText().isEmpty());
        EXPECT_EQ(view.selectedText(), selected());
    }
}

struct Shown {
    TrafficBoxView view;
    views::TrafficBox traffic{view, {200, 20, views::LineCount::blocks, 4096}};
    Shown() {
        view.resize(381, 84);
        view.show();
        view.activateWindow();
        view.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QPoint pointOf(int line, qsizetype column) const {
        // Columns of the first line of a row: a short row's characters at
        // the width of the font's digits are enough for a double-click.
        const int top = view.viewport()->height();
        for (int y = 0; y < top; ++y)
            if (view.lineAt(QPoint(4, y)) == line) return QPoint(4 + static_cast<int>(column) * 6, y + 4);
        return {};
    }
};

// Ctrl+A and Ctrl+C copy every line; a double-click selects one field of a
// sentence, the context menu offers Copy and Select All.
TEST(TrafficBoxView, CopiesWhatTheUserSelects) {
    Shown s;
    s.traffic.append("$GPGGA,123519,4807.038,N\r\n$GPGSA,A,3");
    QTest::keyClick(&s.view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&s.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "$GPGGA,123519,4807.038,N\n$GPGSA,A,3");

    QTest::mouseDClick(s.view.viewport(), Qt::LeftButton, {}, s.pointOf(0, 9));
    EXPECT_EQ(s.view.selectedText(), "123519");
    QTest::keyClick(&s.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "123519");

    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, s.pointOf(1, 2));
    ASSERT_FALSE(s.view.hasSelection());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                                s.view.viewport()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(s.view.viewport(), &menuEvent);
    QMenu* menu = s.view.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) captions << a->text().section(u'\t', 0, 0);
    EXPECT_EQ(captions, QStringList({"&Copy", "Select All"}));
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    menu->actions().back()->trigger();
    EXPECT_EQ(s.view.selectedText(), s.view.text());
    menu->close();
}

// Screen readers read the box as they read the text edit: a read-only
// multi-line text with its characters and the user's selection, and may
// select in it themselves.
TEST(TrafficBoxView, TellsScreenReadersItsTextAndSelection) {
    Shown s;
    s.traffic.append("$GPGGA,123519,4807.038,N\r\n$GPGSA,A,3");
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&s.view);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_TRUE(box->state().readOnly);
    EXPECT_TRUE(box->state().multiLine);
    EXPECT_EQ(box->text(QAccessible::Value), s.view.text());
    QAccessibleTextInterface* text = box->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->characterCount(), s.view.text().size());
    EXPECT_EQ(text->text(7, 13), "123519");
    EXPECT_EQ(text->text(25, 99), "$GPGSA,A,3");
    EXPECT_EQ(text->selectionCount(), 0);

    QTest::mouseDClick(s.view.viewport(), Qt::LeftButton, {}, s.pointOf(0, 9));
    int start = -1, end = -1;
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(7, 13));

    text->setSelection(0, 32, 25);
    EXPECT_EQ(s.view.selectedText(), "$GPGSA,");
    text->removeSelection(0);
    EXPECT_FALSE(s.view.hasSelection());
}

// Lines trimmed at the top take their part of a selection along, and an
// open line cut at its start keeps the selection on its characters: what
// is copied is always text the view still shows.
TEST(TrafficBoxView, ASelectionOfTrimmedLinesCopiesOnlyWhatIsLeft) {
    Shown s;
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    s.traffic.append(text);
    s.view.selectAll();
    for (int i = 30; i < 215; ++i) s.traffic.append("line " + std::to_string(i) + "\r\n");
    const QString kept = s.view.selectedText();
    EXPECT_TRUE(kept.startsWith("line 20\n")) << kept.toStdString();
    EXPECT_TRUE(kept.endsWith("line 29\n")) << kept.toStdString();
    for (int i = 0; i < 30; ++i) s.traffic.append("more " + std::to_string(i) + "\r\n");
    EXPECT_FALSE(s.view.hasSelection() && !s.view.text().contains(s.view.selectedText()));

    s.traffic.append("0123456789");
    s.view.selectAll();
    s.traffic.append(std::string(4090, 'x'));
    EXPECT_TRUE(s.view.selectedText().endsWith("6789")) << s.view.selectedText().size();
    EXPECT_TRUE(s.view.text().contains(s.view.selectedText()));
}

// The keys and the wheel scroll the view; new text brings it back to the end.
TEST(TrafficBoxView, ScrollsByKeysAndWheelAndFollowsNewText) {
    Shown s;
    for (int i = 0; i < 100; ++i) s.traffic.add("$GPGGA," + std::to_string(i) + "\r\n");
    s.traffic.show();
    QScrollBar* bar = s.view.verticalScrollBar();
    const int end = bar->maximum();
    ASSERT_GT(end, 0);
    ASSERT_EQ(bar->value(), end);
    QTest::keyClick(&s.view, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), end - bar->pageStep());
    QTest::keyClick(&s.view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(s.view.lineAt(QPoint(4, 6)), 0);
    QTest::keyClick(&s.view, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    QTest::keyClick(&s.view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), end);
    QWheelEvent wheel(QPointF(10, 10), s.view.viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s.view.viewport(), &wheel);
    EXPECT_LT(bar->value(), end);
    // Scrolled by the wheel, the pixels moved are what a paint draws now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.view.screen()->grabWindow(s.view.winId()).toImage().convertToFormat(QImage::Format_RGB32) ==
                picture(s.view));
    s.traffic.append("$GPRMC,new\r\n");
    EXPECT_EQ(bar->value(), bar->maximum());

    // Ctrl and the wheel zoom, as in a read-only text edit.
    const qreal points = s.view.font().pointSizeF();
    QWheelEvent zoom(QPointF(10, 10), s.view.viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 240), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s.view.viewport(), &zoom);
    EXPECT_EQ(s.view.font().pointSizeF(), points + 2);
    s.traffic.append("$GPRMC,after zoom\r\n");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(s.view.screen()->grabWindow(s.view.winId()).toImage().convertToFormat(QImage::Format_RGB32) ==
                picture(s.view));
}

// The rows' lines are summed as rows come, go, change, are laid out and
// laid out anew: the sum always equals a count afresh.
TEST(TrafficBoxView, KeepsItsLineCountThroughEveryChange) {
    std::mt19937 seeded(2612);
    TrafficBoxView view;
    view.resize(300, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    std::deque<QString> lines{QString()};
    std::uint64_t first = 0;
    QTextOption::WrapMode mode = QTextOption::WrapAtWordBoundaryOrAnywhere;
    const QString kinds[] = {QStringLiteral("$GPGGA,1"), QString(),
                             QStringLiteral("$GPGSV,3,1,12,02,10,031,25,05,16,062,31,09,12,295,,12,75,128,44*76"),
                             QStringLiteral("words that wrap at blanks in a narrow box, many of them, %1")};
    for (int step = 0; step < 300; ++step) {
        const unsigned what = seeded() % 10;
        if (what < 5) {
            lines.back() += kinds[seeded() % 4].arg(step);
            for (unsigned n = seeded() % 4; n > 0; --n) lines.push_back(kinds[seeded() % 4].arg(step));
        } else if (what < 7 && lines.size() > 3) {
            for (unsigned n = 1 + seeded() % 3; n > 0 && lines.size() > 1; --n, ++first) lines.pop_front();
        } else if (what == 7) {
            view.resize(200 + static_cast<int>(seeded() % 300), 120);
        } else if (what == 8) {
            mode = seeded() % 2 ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
            view.setWordWrapMode(mode);
        }
        view.setLines(lines, first);
        if (seeded() % 3 == 0) QCoreApplication::processEvents();
        ASSERT_TRUE(view.countedLinesHold()) << "step " << step;
    }
}

}  // namespace
