// The history report: summaries per firmware and start mode, the bootstrap
// comparison, and the page it writes.
#include <gtest/gtest.h>

#include <random>

#include "Report.h"
#include "ReportProgram.h"
#include "SimProcess.h"

using campaign::FirmwareComparison;
using campaign::HistoryRun;

namespace {

// Sorted times spread evenly over [centreMs - spreadMs, centreMs + spreadMs].
std::vector<std::int64_t> times(std::int64_t centreMs, std::int64_t spreadMs, int n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::int64_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(centreMs - spreadMs + static_cast<std::int64_t>(random() % (2 * spreadMs + 1)));
    std::sort(out.begin(), out.end());
    return out;
}

HistoryRun run(const std::string& firmware, const std::string& mode, std::int64_t ms,
               campaign::Outcome outcome = campaign::Outcome::fixed) {
    HistoryRun r;
    r.firmware = firmware;
    r.mode = mode;
    r.outcome = outcome;
    r.fromCommandMs = outcome == campaign::Outcome::fixed ? ms : campaign::kNoTime;
    return r;
}

}  // namespace

TEST(FirmwareComparison, BootstrapFindsShiftsAndNotNoise) {
    struct Row {
        const char* name;
        std::vector<std::int64_t> baseline, candidate;
        const char* verdict;
        bool significant;
    };
    const Row rows[] = {
        {"one second slower", times(30000, 2000, 20, 1), times(31000, 2000, 20, 2), "slower", true},
        {"two seconds faster", times(30000, 1000, 12, 3), times(28000, 1000, 12, 4), "faster", true},
        {"same firmware twice", times(30000, 2000, 20, 5), times(30000, 2000, 20, 6), "not significantly different",
         false},
        {"large same", times(30000, 5000, 5000, 7), times(30000, 5000, 5000, 8), "not significantly different", false},
        {"four fixes only", times(30000, 100, 4, 9), times(40000, 100, 20, 10), "too few fixed runs", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FirmwareComparison c = campaign::compareMedians(row.baseline, row.candidate, 1, 2000);
        EXPECT_STREQ(c.verdict(), row.verdict);
        EXPECT_EQ(c.significant, row.significant);
        if (c.enoughRuns) {
            EXPECT_LE(c.lowMs, c.differenceMs);
            EXPECT_GE(c.highMs, c.differenceMs);
        }
    }
    // The seed names the interval: the same seed, the same figures.
    const auto a = times(30000, 2000, 15, 11), b = times(30500, 2000, 15, 12);
    const FirmwareComparison first = campaign::compareMedians(a, b, 42, 2000);
    const FirmwareComparison again = campaign::compareMedians(a, b, 42, 2000);
    EXPECT_EQ(first.lowMs, again.lowMs);
    EXPECT_EQ(first.highMs, again.highMs);
}

TEST(TtffReport, SummarisesPerFirmwareAndModeAndComparesTheNewestTwo) {
    campaign::ReportBuilder builder;
    for (std::int64_t ms : times(30000, 500, 10, 1)) builder.add(run("1.0", "cold", ms));
    for (std::int64_t ms : times(32000, 500, 10, 2)) builder.add(run("1.1", "cold", ms));
    builder.add(run("1.1", "cold", 0, campaign::Outcome::timedOut));
    for (std::int64_t ms : times(2000, 100, 6, 3)) builder.add(run("1.1", "hot", ms));
    builder.add(run("", "cold", 1000));  // no version reply: shown, never picked for the comparison
    const campaign::TtffReport report = builder.finish({});

    EXPECT_EQ(report.runs, 28);
    EXPECT_EQ(report.firmware, (std::vector<std::string>{"1.0", "1.1", "unknown"}));
    const campaign::FirmwareModeSummary* cold = report.find("1.1", "cold");
    ASSERT_TRUE(cold);
    EXPECT_EQ(cold->runs, 11);
    EXPECT_EQ(cold->fixes, 10);
    EXPECT_NEAR(cold->fixRatePercent(), 90.9, 0.05);
    ASSERT_EQ(report.comparisons.size(), 1u) << "1.0 has no hot runs";
    EXPECT_EQ(report.comparisons[0].baseline, "1.0");
    EXPECT_EQ(report.comparisons[0].candidate, "1.1");
    EXPECT_STREQ(report.comparisons[0].verdict(), "slower");

    const std::string text = campaign::reportText(report);
    EXPECT_NE(text.find("1.1                  cold          11     10    90.9 %"), std::string::npos) << text;
    EXPECT_NE(text.find("cold: 1.1 against 1.0: median +"), std::string::npos) << text;
    EXPECT_NE(text.find("s): significantly slower\n"), std::string::npos) << text;
    const std::string json = campaign::reportJson(report);
    EXPECT_NE(json.find("\"significant\": true, \"verdict\": \"slower\""), std::string::npos) << json;
}

TEST(TtffReport, PageIsSelfContainedAndShowsReceiverTextAsText) {
    campaign::ReportBuilder builder;
    for (std::int64_t ms : times(30000, 3000, 30, 1)) builder.add(run("<script>alert(1)</script>", "cold", ms));
    for (std::int64_t ms : times(35000, 3000, 30, 2)) builder.add(run("2.0 & \"beta\"", "cold", ms));
    const std::string page = campaign::reportHtml(builder.finish({}));
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("2.0 &amp; &quot;beta&quot;"), std::string::npos);
    for (const char* fetch : {"src=", "href=", "url(", "@import", "<link"})
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
    size_t svgs = 0;
    for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) ++svgs;
    EXPECT_EQ(svgs, 3u) << "one CDF, two histograms";
}

TEST(ReportOptions, CommandLine) {
    struct Row {
        std::vector<const char*> args;
        const char* message;  // empty: accepted
    };
    const Row rows[] = {
        {{"--db", "h.db", "--since", "2026-05-01", "--html", "r.html", "--json", "--seed", "7"}, ""},
        {{"--db", "h.db", "--since", "2026-05-01T21:00:00Z"}, ""},
        {{"--since", "2026-05-01"}, "report needs --db"},
        {{"--db", "h.db", "--since", "yesterday"}, "--since needs a date like 2026-05-01, got \"yesterday\""},
        {{"--db", "h.db", "--since", "2026-05-01' OR 1=1"},
         "--since needs a date like 2026-05-01, got \"2026-05-01' OR 1=1\""},
        {{"--db", "h.db", "--baseline", "1.0"}, "--baseline and --candidate go together"},
        {{"--db", "h.db", "--seed", "x"}, "--seed needs a whole number, got \"x\""},
        {{"--db", "h.db", "--since"}, "--since needs a value"},
        {{"--db", "h.db", "--colour", "red"}, "unknown option \"--colour\""},
    };
    for (const Row& row : rows) {
        std::vector<const char*> args = {"vantel-ttff", "report"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        campaign::ReportOptions o;
        const campaign::ReportParse r = campaign::parseReportOptions(static_cast<int>(args.size()), args.data(), o);
        EXPECT_EQ(r.message, row.message);
        EXPECT_EQ(r.kind, *row.message ? campaign::ReportParse::error : campaign::ReportParse::run);
    }
}
