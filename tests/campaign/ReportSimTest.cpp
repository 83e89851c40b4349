// The report over a history that real campaigns wrote: receiver-sim
// instances with different times to fix and version replies play firmware
// versions; the page is opened in a real headless browser.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QColor>
#include <QImage>

#include <fstream>

#include "Processes.h"
#include "SimProcess.h"

namespace {

constexpr char kTtff[] = VANTEL_BIN_DIR "/vantel-ttff";
constexpr char kChromium[] = "/usr/bin/chromium";
constexpr int kProgramTimeoutMs = 90000;

std::vector<std::string> firmware(const std::string& version, const char* cold, const char* seed) {
    return {"--ttff-cold",     cold,
            "--ttff-jitter",   "0.3",
            "--restart-pause", "0.2",
            "--seed",          seed,
            "--version-text",  "Firmware Version " + version};
}

// Share of pixels in a screenshot of this colour (the first firmware's line and bars).
double shareOf(const QImage& image, QColor colour) {
    int hits = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) hits += QColor(image.pixel(x, y)) == colour;
    return static_cast<double>(hits) / (image.width() * image.height());
}

}  // namespace

TEST(ReportWithSimulators, SlowerFirmwareIsSignificantlySlowerAndARebuildIsNot) {
    const std::string dir = makeTempDir();
    SimProcess base, rebuild, slower;
    ASSERT_TRUE(base.start(firmware("5.0", "1", "1")));
    ASSERT_TRUE(rebuild.start(firmware("5.0-rebuild", "1", "2")));
    ASSERT_TRUE(slower.start(firmware("5.1", "2", "3")));
    const std::string db = dir + "/history.db";
    const ProgramResult rack =
        runProgram(kTtff,
                   {"--port", base.slavePath(), "--port", rebuild.slavePath(), "--port", slower.slavePath(), "--mode",
                    "cold", "--runs", "10", "--pause", "0", "--db", db},
                   kProgramTimeoutMs);
    ASSERT_EQ(rack.status, 0) << rack.err;

    const ProgramResult slow = runProgram(
        kTtff, {"report", "--db", db, "--baseline", "5.0", "--candidate", "5.1", "--html", dir + "/report.html"},
        kProgramTimeoutMs);
    ASSERT_EQ(slow.status, 0) << slow.err;
    EXPECT_NE(slow.out.find("30 runs\n"), std::string::npos) << slow.out;
    EXPECT_NE(slow.out.find("cold: 5.1 against 5.0: median +"), std::string::npos) << slow.out;
    EXPECT_NE(slow.out.find("significantly slower"), std::string::npos) << slow.out;

    const ProgramResult same = runProgram(
        kTtff, {"report", "--db", db, "--baseline", "5.0", "--candidate", "5.0-rebuild", "--json"}, kProgramTimeoutMs);
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("\"significant\": false, \"verdict\": \"not significantly different\""), std::string::npos)
        << same.out;

    const ProgramResult later = runProgram(kTtff, {"report", "--db", db, "--since", "2999-01-01"}, kProgramTimeoutMs);
    EXPECT_EQ(later.out.rfind("0 runs since 2999-01-01\n", 0), 0u) << later.out;

    if (access(kChromium, X_OK) != 0) GTEST_SKIP() << "chromium is not installed: the page was not looked at";
    const std::string shot = dir + "/report.png";
    const ProgramResult browser =
        runProgram(kChromium,
                   {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + dir + "/chromium",
                    "--screenshot=" + shot, "--window-size=1000,1400", "file://" + dir + "/report.html"},
                   kProgramTimeoutMs);
    ASSERT_EQ(browser.status, 0) << browser.err;
    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(shareOf(image, QColor("#1f77b4")), 0.001) << "the first firmware's CDF line and histogram bars";
}
