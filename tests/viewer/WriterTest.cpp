#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CommandTable.h"
#include "CommandWriter.h"
#include "PtyPair.h"
#include "ReceiverLink.h"
#include "Waiter.h"

using namespace viewer;
using namespace std::chrono_literals;

TEST(CommandWriter, PutsFramedHotStartOnTheLineAndReportsDone) {
    PtyPair pty;
    ReceiverLink link([&](std::string_view) { return pty.slavePath(); });
    ASSERT_TRUE(link.open());
    Collector<int> done;
    CommandWriter writer([&] { done.add(1); });
    const CommandSpec hot = commandSpec(Command::HotStart);
    ASSERT_TRUE(writer.start(link.portHandle(), frameCommand(hot.text, hot.lineEndBefore)));
    const std::string wire = pty.receive(43);
    EXPECT_EQ(wire, "\r\n$PSRF104,0,0,0,96000,237759,922,12,1*2B\r\n");
    EXPECT_TRUE(done.waitForCount(1));
    for (int i = 0; i < 100 && writer.busy(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(writer.busy());
    EXPECT_TRUE(writer.start(link.portHandle(), "$PSRF107,0,400,1000*08\r\n"));
    EXPECT_EQ(pty.receive(24), "$PSRF107,0,400,1000*08\r\n");
}

TEST(CommandWriter, RefusesWithoutPortOrWhileBusyAndStopEndsAFailingWrite) {
    PtyPair pty;
    ReceiverLink link([&](std::string_view) { return pty.slavePath(); });
    ASSERT_TRUE(link.open());
    Collector<int> done;
    CommandWriter writer([&] { done.add(1); });
    EXPECT_FALSE(writer.start(-1, "x"));
    pty.hangUp();  // every write now fails; the writer keeps retrying
    ASSERT_TRUE(writer.start(link.portHandle(), "\r\n$PSRF108,01*03\r\n"));
    std::this_thread::sleep_for(250ms);
    EXPECT_TRUE(writer.busy());
    EXPECT_FALSE(writer.start(link.portHandle(), "$PSRF108,00*02\r\n"));
    writer.stop();
    EXPECT_FALSE(writer.busy());
    link.close();
    EXPECT_TRUE(done.items().empty());
}
