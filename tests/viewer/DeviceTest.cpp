#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

#include "PtyPair.h"
#include "ReceiverDevice.h"
#include "Waiter.h"

using namespace viewer;

namespace {

struct RecordingObserver : DeviceObserver {
    Collector<std::pair<int, bool>> seen;  // state code, record given
    void statusChanged(std::uint8_t code, const FixRecord* record) override { seen.add({code, record != nullptr}); }
};

FixRecord fixAt(char status, double speed, Dms lat, Dms lon) {
    FixRecord r;
    r.status = status;
    r.speed = speed;
    r.latDegrees = lat.degrees;
    r.latMinutes = lat.minutes;
    r.latSeconds = lat.seconds;
    r.lonDegrees = lon.degrees;
    r.lonMinutes = lon.minutes;
    r.lonSeconds = lon.seconds;
    return r;
}

}  // namespace

TEST(ReceiverDevice, FixUpdateSetsStateGridAndDecidesNotification) {
    const struct {
        const char* name;
        FixRecord record;
        int state;
        bool notified;
        int easting, northing;
    } cases[] = {
        {"valid in grid", fixAt('A', 0, {25, 0, 0}, {121, 0, 0}), 4, true, 249158, 2765983},
        {"valid west of meridian", fixAt('A', 5, {24, 0, 0}, {120, 0, 0}), 4, true, 147413, 2655590},
        // The panel follows a fix in Europe too: it no longer keeps a stale picture.
        {"valid outside grid", fixAt('A', 22.4, {48, 7, 2.28}, {11, 31, 0}), 4, true, -4488931, 13677079},
        {"not valid", fixAt('V', 0, {48, 7, 2.28}, {11, 31, 0}), 3, true, 0, 0},
        {"108 knots accepted", fixAt('V', 108, {}, {}), 3, true, 0, 0},
        {"108.1 knots ignored", fixAt('V', 108.1, {}, {}), 1, false, 0, 0},
        {"negative speed ignored", fixAt('A', -1, {25, 0, 0}, {121, 0, 0}), 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        ReceiverDevice device;
        RecordingObserver observer;
        ASSERT_TRUE(device.addObserver(&observer));
        device.updateStatus(c.record);
        device.deliverReceived();
        EXPECT_EQ(device.stateCode(), c.state) << c.name;
        EXPECT_EQ(observer.seen.items().size(), c.notified ? 1u : 0u) << c.name;
        EXPECT_EQ(device.gridEasting(), c.easting) << c.name;
        EXPECT_EQ(device.gridNorthing(), c.northing) << c.name;
    }
}

TEST(ReceiverDevice, ObserverListHoldsTenDistinctInOrder) {
    ReceiverDevice device;
    RecordingObserver observers[11];
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(device.addObserver(&observers[i]));
    EXPECT_FALSE(device.addObserver(&observers[10]));
    EXPECT_FALSE(device.addObserver(&observers[3]));
    EXPECT_TRUE(device.removeObserver(&observers[3]));
    EXPECT_FALSE(device.removeObserver(&observers[3]));
    EXPECT_TRUE(device.addObserver(&observers[10]));
    device.updateStatus(fixAt('V', 0, {}, {}));
    device.deliverReceived();
    EXPECT_TRUE(observers[3].seen.items().empty());
    EXPECT_EQ(observers[10].seen.items().size(), 1u);
    EXPECT_EQ(observers[9].seen.items().size(), 1u);
}

TEST(ReceiverDevice, OpenCloseReportStatesAndEmptyObserverList) {
    PtyPair pty;
    ReceiverDevice device(
        [&](std::string_view name) { return name == "COM3:" ? pty.slavePath() : std::string("/nonexistent/tty"); });
    RecordingObserver observer;
    device.addObserver(&observer);

    EXPECT_EQ(device.open("COM2:", 4800), -1);
    EXPECT_FALSE(device.isOpen());
    EXPECT_FALSE(device.fixRecord().has_value());
    EXPECT_TRUE(observer.seen.items().empty());

    EXPECT_EQ(device.open("COM3:", 4800), 1);
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.stateCode(), 0);
    EXPECT_EQ(device.open("COM3:", 4800), 0);

    Collector<int> wakes;
    device.setHandOver([&] { wakes.add(1); });
    pty.send("$GPRMC,000000,A,2500.0000,N,12100.0000,E,0.0,0.0,010105,,*00\r\n");
    ASSERT_TRUE(wakes.waitForCount(1));
    device.deliverReceived();
    ASSERT_EQ(observer.seen.items().size(), 2u);
    EXPECT_EQ(device.stateCode(), 4);
    EXPECT_EQ(device.fixRecord()->latDegrees, 25);

    device.close();
    EXPECT_FALSE(device.isOpen());
    const auto seen = observer.seen.items();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(0, true));
    EXPECT_EQ(seen[1], std::make_pair(4, true));
    EXPECT_EQ(seen[2], std::make_pair(1, false));
    EXPECT_FALSE(device.removeObserver(&observer));  // the list was emptied
}

// A fix the reader is still handling when close() begins must not leave its
// state in the closing notification.
TEST(ReceiverDevice, CloseDuringFixUpdateStillReportsClosed) {
    PtyPair pty;
    ReceiverDevice device([&](std::string_view) { return pty.slavePath(); });
    RecordingObserver observer;
    device.addObserver(&observer);
    ASSERT_EQ(device.open("COM3:", 4800), 1);
    ReceiverLink* link = device.link();
    Collector<int> reached;
    link->setEchoSink([&](std::string_view) {
        reached.add(1);
        while (link->isOpen()) std::this_thread::yield();
    });

    pty.send("$GPRMC,000000,A,2500.0000,N,12100.0000,E,0.0,0.0,010105,,*00\r\n");
    ASSERT_TRUE(reached.waitForCount(1));
    device.close();
    const auto seen = observer.seen.items();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(1, false));
    EXPECT_EQ(device.stateCode(), 1);
}
