#include <gtest/gtest.h>

#include "StartMode.h"

using Kind = campaign::StartMode::Kind;

TEST(StartMode, RestartCommandsAreTheRestartButtons) {
    struct Row {
        campaign::StartMode mode;
        const char* status;
        const char* sentence;
        const char* label;
    };
    const Row rows[] = {
        {{Kind::hot, 0}, "TTFF Hot Start", "$PKTVL111,HOT", "hot"},
        {{Kind::warm, 0}, "TTFF Warm Start", "$PKTVL111,WARM", "warm"},
        {{Kind::cold, 0}, "TTFF Cold Start", "$PKTVL111,COLD", "cold"},
        {{Kind::factory, 0}, "Factory Reset", "$PKTVL111,FACTORY", "factory"},
        {{Kind::flags, 6}, "TTFF Restart 6", "$PKTVL111,6", "flags:6"},
        {{Kind::flags, 0}, "TTFF Restart 0", "$PKTVL111,0", "flags:0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sentence);
        const campaign::RestartCommand c = campaign::restartCommandFor(r.mode);
        EXPECT_EQ(c.statusText, r.status);
        EXPECT_EQ(c.sentence, r.sentence);
        EXPECT_EQ(campaign::modeLabel(r.mode), r.label);
    }
    EXPECT_EQ(campaign::framedRestart(campaign::restartCommandFor({Kind::cold, 0})), "\r\n$PKTVL111,COLD*4C\r\n");
}

TEST(StartMode, Parsing) {
    struct Row {
        const char* text;
        bool ok;
        Kind kind;
        int flags;
    };
    const Row rows[] = {
        {"cold", true, Kind::cold, 0},
        {"HOT", true, Kind::hot, 0},
        {"Factory", true, Kind::factory, 0},
        {"6", true, Kind::flags, 6},
        {"flags:255", true, Kind::flags, 255},
        {"0", true, Kind::flags, 0},
        {"256", false, Kind::cold, 0},
        {"-1", false, Kind::cold, 0},
        {"flags:", false, Kind::cold, 0},
        {"6x", false, Kind::cold, 0},
        {"", false, Kind::cold, 0},
        {"lukewarm", false, Kind::cold, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        campaign::StartMode m;
        ASSERT_EQ(campaign::parseStartMode(r.text, m), r.ok);
        if (!r.ok) continue;
        EXPECT_EQ(m.kind, r.kind);
        EXPECT_EQ(m.flags, r.flags);
    }
}
