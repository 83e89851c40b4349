#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "OpenFailure.h"
#include "PtyPair.h"
#include "Tty.h"

namespace {

struct FailureCase {
    const char* port;
    int error;
    const char* text;
};

TEST(OpenFailure, SaysWhyAndNamesTheDeviceBehindComN) {
    const FailureCase cases[] = {
        {"COM1", EACCES, "COM1 (/dev/ttyS0): permission denied: add yourself to the dialout group (then log in again)"},
        {"/dev/ttyUSB0", EPERM,
         "/dev/ttyUSB0: permission denied: add yourself to the dialout group (then log in again)"},
        {"COM3:", EBUSY, "COM3 (/dev/ttyS2): in use by another program"},
        {"/dev/ttyACM0", EAGAIN, "/dev/ttyACM0: in use by another program"},
        {"COM16", ENOENT, "COM16 (/dev/ttyS15): no such device"},
        {"/dev/ttyUSB3", ENXIO, "/dev/ttyUSB3: no such device"},
        {"/dev/null", ENOTTY, "/dev/null: not a serial device"},
        {"COM2", EIO, "COM2 (/dev/ttyS1): input/output error"},
    };
    for (const auto& c : cases) EXPECT_EQ(serial::openFailureText(c.port, c.error), c.text) << c.port;
}

// Distributions differ in the group that owns serial devices (Arch: uucp).
TEST(OpenFailure, NamesTheGroupThatOwnsTheDevice) {
    const group* uucp = getgrnam("uucp");
    if (!uucp || geteuid() != 0) GTEST_SKIP() << "needs root and a uucp group";
    char path[] = "/tmp/vantel-fake-tty-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchown(fd, 0, uucp->gr_gid), 0);
    close(fd);
    EXPECT_EQ(serial::openFailureText(path, EACCES),
              std::string(path) + ": permission denied: add yourself to the uucp group (then log in again)");
    unlink(path);
}

// The errors the real open gives: a second program's open, a missing device.
TEST(OpenFailure, RealOpensGiveTheseReasons) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    serial::UniqueFd first, second, missing;
    ASSERT_EQ(serial::openTtyExclusive(pty.slavePath(), first), 0);
    const int busy = serial::openTtyExclusive(pty.slavePath(), second);
    EXPECT_EQ(serial::openFailureText(pty.slavePath(), busy), pty.slavePath() + ": in use by another program");
    const int gone = serial::openTtyExclusive("/dev/vantel-no-such-port", missing);
    EXPECT_EQ(serial::openFailureText("/dev/vantel-no-such-port", gone), "/dev/vantel-no-such-port: no such device");
}

}  // namespace
