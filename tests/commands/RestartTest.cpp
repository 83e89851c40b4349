#include <gtest/gtest.h>

#include <string>

#include "Compose.h"
#include "Restart.h"

using namespace commands;
using Kind = StartMode::Kind;

namespace {

// The one restart table, as both tools' buttons and the campaigns send it.
TEST(RestartTable, EachStartModeHasItsStatusTextAndSentence) {
    struct Row {
        StartMode mode;
        const char* status;
        const char* sentence;  // without checksum
        const char* composed;  // with checksum, as it goes out
    };
    const Row rows[] = {
        {{Kind::hot, 0}, "TTFF Hot Start", "$PKTVL111,HOT", "$PKTVL111,HOT*1B"},
        {{Kind::warm, 0}, "TTFF Warm Start", "$PKTVL111,WARM", "$PKTVL111,WARM*41"},
        {{Kind::cold, 0}, "TTFF Cold Start", "$PKTVL111,COLD", "$PKTVL111,COLD*4C"},
        {{Kind::factory, 0}, "Factory Reset", "$PKTVL111,FACTORY", "$PKTVL111,FACTORY*1C"},
        {{Kind::flags, 6}, "TTFF Restart 6", "$PKTVL111,6", "$PKTVL111,6*7E"},
        {{Kind::flags, 0}, "TTFF Restart 0", "$PKTVL111,0", "$PKTVL111,0*78"},
        {{Kind::flags, 255}, "TTFF Restart 255", "$PKTVL111,255", "$PKTVL111,255*7A"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sentence);
        const RestartCommand c = restartCommandFor(r.mode);
        EXPECT_EQ(c.statusText, r.status);
        EXPECT_EQ(c.sentence, r.sentence);
        EXPECT_EQ(composeRestart(c), r.composed);
        EXPECT_EQ(composeRestart(r.mode), r.composed);
    }
    EXPECT_EQ(restartRowOf(Kind::flags), nullptr);
}

// The "$PKTVL111" dialog sends the same sentences as the restart buttons.
TEST(RestartTable, ResetOptionsComposeTheRestartSentences) {
    const char* const byListIndex[] = {"$PKTVL111,FACTORY*1C", "$PKTVL111,HOT*1B", "$PKTVL111,WARM*41",
                                       "$PKTVL111,COLD*4C"};
    for (int i = 0; i < 4; ++i) {
        ResetOptionSettings v;
        v.startMode = i;
        EXPECT_EQ(composeResetOptions(v), byListIndex[i]) << i;
        EXPECT_EQ(composeResetOptions(v), composeRestart(StartMode{kResetOptionStartModes[static_cast<size_t>(i)]}));
    }
    ResetOptionSettings binary;
    binary.binaryFormat = true;
    binary.flags = 6;
    EXPECT_EQ(composeResetOptions(binary), composeRestart(StartMode{Kind::flags, 6}));
}

TEST(Framing, PutsCrLfBeforeAndAfterTheSentence) {
    EXPECT_EQ(framedForSending("$PKTVL111,COLD*4C"), "\r\n$PKTVL111,COLD*4C\r\n");
    EXPECT_EQ(framedForSending("ABORT"), "\r\nABORT\r\n");
    EXPECT_EQ(framedForSending(""), "\r\n\r\n");
    EXPECT_EQ(framedForSending(std::string_view("A\0B", 3)), std::string("\r\nA\0B\r\n", 7));
}

TEST(Queries, VersionSettingsNoiseAndFirmwareUpdate) {
    EXPECT_EQ(composeVersionQuery(), "$PKTVL600*63");
    EXPECT_EQ(composeSettingReportQuery(), "$PKTVL603*60");
    EXPECT_EQ(composeNoiseQuery(), "$PKTVL603*60");
    // Always 9600, whatever the port runs at.
    EXPECT_EQ(composeEnterIsp(), "$PKTVL601,9600*41");
    ASSERT_EQ(kIspTokens.size(), 2u);
    EXPECT_EQ(kIspTokens[0].pauseMs, 200u);
    EXPECT_EQ(kIspTokens[0].bytes, "XJ");
    EXPECT_EQ(kIspTokens[1].pauseMs, 100u);
    EXPECT_EQ(kIspTokens[1].bytes, "QJ");
    EXPECT_EQ(composeExitIsp(), "ABORT");
}

}  // namespace
