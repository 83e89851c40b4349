#include <gtest/gtest.h>

#include "CommandTable.h"

using namespace viewer;

TEST(CommandTable, FramesEachCommandWithChecksumAndLineEnds) {
    const struct {
        Command command;
        const char* wire;
    } cases[] = {
        {Command::HotStart, "\r\n$PSRF104,0,0,0,96000,237759,922,12,1*2B\r\n"},
        {Command::ColdStart, "\r\n$PSRF104,0,0,0,96000,237759,922,12,4*2E\r\n"},
        {Command::WarmStart, "\r\n$PSRF104,0,0,0,96000,237759,922,12,2*28\r\n"},
        {Command::PowerSaveOn, "$PSRF107,0,400,1000*08\r\n"},
        {Command::PowerSaveOff, "$PSRF107,0,1000,1000*3D\r\n"},
        {Command::AugmentationOn, "\r\n$PSRF108,01*03\r\n"},
        {Command::AugmentationOff, "\r\n$PSRF108,00*02\r\n"},
    };
    for (const auto& c : cases) {
        const CommandSpec spec = commandSpec(c.command);
        EXPECT_EQ(frameCommand(spec.text, spec.lineEndBefore), c.wire) << c.wire;
    }
}

TEST(CommandTable, TextWithoutStarStillGetsDigitsAndOverlongFrameIsCut) {
    EXPECT_EQ(frameCommand("$AB", false), "$AB03\r\n");
    EXPECT_EQ(frameCommand("hello", false), "hello\r\n");
    EXPECT_EQ(frameCommand("$" + std::string(2000, 'A') + "*", true).size(), 1023u);
}
