// Everything that touches the termios structure lives here, on the kernel's
// termios2 interface: it is the only way to set rates without a B-code
// (76800 has none on Linux). <asm/termbits.h> declares its own struct
// termios, which clashes with <termios.h>, so this file includes only the
// former.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "Tty.h"

namespace serial {
namespace {

struct BaudCode {
    uint32_t baud;
    tcflag_t code;
};

constexpr BaudCode kBaudCodes[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

int getTermios(int fd, termios2& t) {
    return ioctl(fd, TCGETS2, &t) == 0 ? 0 : errno;
}
int setTermios(int fd, const termios2& t) {
    return ioctl(fd, TCSETS2, &t) == 0 ? 0 : errno;
}

tcflag_t codeFor(uint32_t baud) {
    for (const auto& b : kBaudCodes)
        if (b.baud == baud) return b.code;
    return BOTHER;
}

uint32_t baudOf(const termios2& t) {
    tcflag_t code = t.c_cflag & CBAUD;
    if (code == BOTHER) return t.c_ospeed;
    for (const auto& b : kBaudCodes)
        if (b.code == code) return b.baud;
    return 0;
}

tcflag_t sizeFlag(int dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

}  // namespace

bool isStandardBaud(uint32_t baud) {
    return codeFor(baud) != BOTHER;
}

int makeRaw(int fd) {
    termios2 t{};
    if (int e = getTermios(fd, t)) return e;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY | IMAXBEL | IUCLC);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL;
    // VMIN=0/VTIME=0: read() never waits in the driver; waiting is done with
    // poll so it can be bounded and cancelled.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return setTermios(fd, t);
}

int setLineSettings(int fd, const LineSettings& s) {
    if (s.baud == 0 || s.dataBits < 5 || s.dataBits > 8 || s.parity < 0 || s.parity > 4 ||
        (s.stopBits != 0 && s.stopBits != 2))
        return EINVAL;
    termios2 t{};
    if (int e = getTermios(fd, t)) return e;
    tcflag_t code = codeFor(s.baud);
    // Input speed follows the output speed (CIBAUD cleared).
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= code;
    t.c_ispeed = s.baud;
    t.c_ospeed = s.baud;

    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= sizeFlag(s.dataBits);
    switch (s.parity) {
        case 1:
            t.c_cflag |= PARENB | PARODD;
            break;
        case 2:
            t.c_cflag |= PARENB;
            break;
        case 3:
            t.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case 4:
            t.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
    }
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    if (s.parity != 0)
        t.c_iflag |= INPCK;
    else
        t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    return setTermios(fd, t);
}

int getLineSettings(int fd, LineSettings& out) {
    termios2 t{};
    if (int e = getTermios(fd, t)) return e;
    out.baud = baudOf(t);
    switch (t.c_cflag & CSIZE) {
        case CS5:
            out.dataBits = 5;
            break;
        case CS6:
            out.dataBits = 6;
            break;
        case CS7:
            out.dataBits = 7;
            break;
        default:
            out.dataBits = 8;
            break;
    }
    out.parity = 0;
    if (t.c_cflag & PARENB) {
        bool odd = t.c_cflag & PARODD;
        if (t.c_cflag & CMSPAR)
            out.parity = odd ? 3 : 4;
        else
            out.parity = odd ? 1 : 2;
    }
    out.stopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
    out.parityCheck = t.c_iflag & INPCK;
    return 0;
}

int setFlowControl(int fd, int mode) {
    if (mode < 0 || mode > 2) return EINVAL;
    termios2 t{};
    if (int e = getTermios(fd, t)) return e;
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (mode == 1) t.c_cflag |= CRTSCTS;
    if (mode == 2) t.c_iflag |= IXON | IXOFF;
    return setTermios(fd, t);
}

int getFlowControl(int fd, int& mode) {
    termios2 t{};
    if (int e = getTermios(fd, t)) return e;
    if (t.c_cflag & CRTSCTS)
        mode = 1;
    else if ((t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF))
        mode = 2;
    else
        mode = 0;
    return 0;
}

int flushQueues(int fd) {
    return ioctl(fd, TCFLSH, TCIOFLUSH) == 0 ? 0 : errno;
}

}  // namespace serial
