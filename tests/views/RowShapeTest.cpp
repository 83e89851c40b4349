#include <gtest/gtest.h>

#include <QFont>
#include <QString>
#include <QTextBoundaryFinder>
#include <random>
#include <string>
#include <vector>

#include "RowShape.h"

namespace {

using views::RowSetting;

// Lines as the traffic box gets them: sentences of fields of digits,
// capitals, signs and the odd lower-case word or Latin-1 letter, runs of
// blanks anywhere, at lengths from none to far past a wrapped line.
QString corpusLine(std::mt19937& random) {
    static const QString kPieces[] = {
        "$GPGGA", "$GNGSV", "$GPRMC", "$PSRF",        "123519", "4807.038",   "N",      "01131.000", "E",
        "1",      "08",     "0.9",    "545.4",        "M",      "46.9",       "",       "-12.5",     "*47",
        "A",      "3",      "04,05",  "ANTENNA OPEN", "Tokyo",  "no/gps",     "V1.2.3", "\u00B0C",   "\u00E9t\u00E9",
        "AVWAY",  "a-b",    "x/y",    "(ok)",         "100%",   "k\u00F6rper"};
    std::uniform_int_distribution<int> length(0, 200), piece(0, std::size(kPieces) - 1), roll(0, 19);
    const int target = length(random);
    QString line;
    if (roll(random) == 0) line += QString(roll(random) % 4 + 1, u' ');
    while (line.size() < target) {
        line += kPieces[piece(random)];
        const int r = roll(random);
        line += r < 12   ? QStringLiteral(",")
                : r < 15 ? QStringLiteral(" ")
                : r < 17 ? QStringLiteral("   ")
                : r < 18 ? QStringLiteral(".")
                         : QStringLiteral("*");
    }
    line.truncate(target);
    if (roll(random) == 0) line += QString(roll(random) % 5 + 1, u' ');
    return line;
}

QFont pocketFont() {
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(11);
    return f;
}

// The rows placed from the glyph table break their lines, place their
// glyphs and put a cursor exactly where the text engine does, or are
// refused; NMEA traffic is nearly never refused.
TEST(RowShape, PlacesRowsAsTheTextEngineLaysThemOut) {
    std::mt19937 random(22);
    std::vector<QString> corpus;
    for (int i = 0; i < 300; ++i) corpus.push_back(corpusLine(random));
    const QFont fonts[] = {QFont(), pocketFont(), QFont(QStringLiteral("DejaVu Serif"), 11)};
    const QTextOption::WrapMode modes[] = {QTextOption::WrapAtWordBoundaryOrAnywhere, QTextOption::WrapAnywhere};
    int rows = 0, refused = 0, failures = 0;
    for (const QFont& font : fonts) {
        for (QTextOption::WrapMode mode : modes) {
            for (qreal width :
                 {1.0, 4.0, 9.0, 23.0, 50.0, 97.0, 181.0, 240.0, 252.0, 260.0, 356.0, 373.0, 520.0, 2000.0}) {
                RowSetting setting{font, QTextOption(), width, 4};
                setting.option.setWrapMode(mode);
                const views::RowPlacer placer(setting);
                for (std::size_t c = 0; c < corpus.size() && failures < 20; ++c) {
                    const QString& text = corpus[c];
                    ++rows;
                    const auto placed = placer.place(text);
                    if (!placed) {
                        ++refused;
                        continue;
                    }
                    const auto engine = views::layoutRow(text, setting);
                    const std::string what = "\"" + text.toStdString() + "\" at " + std::to_string(width) +
                                             (mode == QTextOption::WrapAnywhere ? " anywhere " : " words ") +
                                             font.family().toStdString();
                    bool same = placed->lineCount() == engine->lineCount() && placed->height() == engine->height();
                    for (int n = 0; same && n < engine->lineCount(); ++n) {
                        same = placed->line(n) == engine->line(n);
                        if (!same) {
                            ADD_FAILURE() << what << " line " << n << ": " << placed->line(n).start << "+"
                                          << placed->line(n).length << " w" << placed->line(n).box.width() << " y"
                                          << placed->line(n).box.y() << " h" << placed->line(n).box.height()
                                          << " engine " << engine->line(n).start << "+" << engine->line(n).length
                                          << " w" << engine->line(n).box.width() << " y" << engine->line(n).box.y()
                                          << " h" << engine->line(n).box.height();
                            break;
                        }
                        const QGlyphRun a = placed->glyphRun(n), b = engine->glyphRun(n);
                        same = a.glyphIndexes() == b.glyphIndexes() && a.positions() == b.positions() &&
                               a.rawFont() == b.rawFont();
                        if (!same) {
                            ADD_FAILURE() << what << " glyphs of line " << n;
                            break;
                        }
                        if (c % 4 != 0) continue;
                        const QRectF box = engine->line(n).box;
                        for (qreal x = box.left() - 3; same && x < box.right() + 8; x += 1.75) {
                            same = placed->xToCursor(n, x) == engine->xToCursor(n, x);
                            if (!same)
                                ADD_FAILURE() << what << " cursor at " << x << " on line " << n << ": "
                                              << placed->xToCursor(n, x) << " engine " << engine->xToCursor(n, x);
                        }
                    }
                    if (!same && engine->lineCount() != placed->lineCount())
                        ADD_FAILURE() << what << ": " << placed->lineCount() << " lines, engine "
                                      << engine->lineCount();
                    if (!same) ++failures;
                }
            }
        }
    }
    std::printf("[ rows     ] %d rows, %d refused\n", rows, refused);
    EXPECT_LT(refused * 100, rows);

    // What the table cannot promise to place as the engine does goes to
    // the engine: joined glyphs, a tab, a soft hyphen, a no-break space,
    // text beyond Latin-1, controls.
    RowSetting setting{QFont(), QTextOption(), 97, 4};
    setting.option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const views::RowPlacer placer(setting);
    for (const char* text :
         {"$GPTXT,01,01,02,fix", "a\tb", "in\u00ADterval", "12\u00A0km", "\u00B0C \u20AC", "a\u0301", "\x01"})
        EXPECT_EQ(placer.place(QString::fromUtf8(text)), nullptr) << text;
    EXPECT_NE(placer.place(QStringLiteral("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47")),
              nullptr);
}

// Breaks are kept per pattern: texts of one pattern break alike, whatever
// digits and letters they hold (seeded texts of printable ASCII, most of
// them in the shapes of sentences).
TEST(RowShape, TextsOfOnePatternBreakAlike) {
    std::mt19937 seeded(26122026);
    const std::string shapes = "$,*.-+/:;!? ()[]{}\"'#%&<=>@^_`|~";
    const auto breaks = [](const QString& text) {
        std::vector<bool> at(static_cast<std::size_t>(text.size()) + 1);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
            at[static_cast<std::size_t>(p)] = (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) != 0;
        return at;
    };
    const auto like = [&](char c) {
        if (c >= '0' && c <= '9') return static_cast<char>('0' + seeded() % 10);
        if (c >= 'a' && c <= 'z') return static_cast<char>('a' + seeded() % 26);
        if (c >= 'A' && c <= 'Z') return static_cast<char>('A' + seeded() % 26);
        return c;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = 1 + static_cast<int>(seeded() % 80);
        for (int k = 0; k < length; ++k) {
            const unsigned kind = seeded() % 8;
            text += kind < 3   ? static_cast<char>('0' + seeded() % 10)
                    : kind < 5 ? static_cast<char>('A' + seeded() % 26)
                    : kind < 6 ? static_cast<char>('a' + seeded() % 26)
                               : shapes[seeded() % shapes.size()];
        }
        std::string other;
        for (char c : text) other += like(c);
        const QString a = QString::fromLatin1(text), b = QString::fromLatin1(other);
        ASSERT_EQ(breaks(a), breaks(b)) << text << " / " << other;
        // What is kept for the pattern, found on another text of it (or an
        // earlier one), is what the engine finds on this one; a line also
        // ends after blanks, and at the text's end.
        views::breaksBefore(b, QTextOption::WordWrap);
        std::vector<bool> expected = breaks(a);
        for (qsizetype p = 1; p < a.size(); ++p)
            if (a[p - 1] == u' ' && a[p] != u' ') expected[static_cast<std::size_t>(p)] = true;
        expected.back() = true;
        ASSERT_EQ(views::breaksBefore(a, QTextOption::WordWrap), expected) << text << " after " << other;
    }
}

}  // namespace
