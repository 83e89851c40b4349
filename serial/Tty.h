#pragma once

// Small POSIX helpers for serial devices, shared by the port objects and by
// anything that talks to a receiver over a tty directly (no Qt here).
//
// Conventions: functions return 0 on success or an errno value; nothing
// throws; file descriptors are owned by UniqueFd.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace serial {

// Owns one file descriptor and closes it on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// A wake-up signal for poll(): an eventfd that another thread sets to end a
// wait. signal() may be called from any thread; it stays set until clear().
class WakeFd {
public:
    WakeFd();  // check valid(): creation can fail (EMFILE)
    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    void signal();
    void clear();

private:
    UniqueFd fd_;
};

// Line settings in the tools' own codes.
//   parity:   0 none, 1 odd, 2 even, 3 mark, 4 space
//   stopBits: 0 one, 2 two (1, one and a half, has no Linux equivalent)
struct LineSettings {
    uint32_t baud = 9600;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
    bool parityCheck = false;  // input parity checking (INPCK); on exactly when parity is not none
};

// Opens a serial device for reading and writing, non-blocking, without
// making it the controlling terminal, close-on-exec, and exclusively:
// flock(LOCK_EX|LOCK_NB) keeps out every other open that also locks, root
// included, and goes with the descriptor even when its program is killed.
// On a serial device TIOCEXCL also keeps later non-root opens out, locking
// or not; a pseudo-terminal does not get it, since there the flag would
// outlive a killed holder. Neither stops a program that opened the device
// earlier, nor root opening without the lock (see otherOpeners). On failure
// nothing stays open. Returns 0, or the errno of the failed step (ENOENT,
// EACCES, EBUSY from TIOCEXCL, EWOULDBLOCK when another open holds the lock).
int openTtyExclusive(const std::string& path, UniqueFd& out);

// Clears the exclusive flag and closes. Use this rather than a bare close,
// so a flag set by an older build on a pseudo-terminal goes too.
void closeTtyExclusive(UniqueFd& fd);

// True for a Unix 98 pseudo-terminal slave (/dev/pts/N).
bool isPseudoTerminal(int fd);

// Other processes that hold the device behind `fd` open, as far as /proc
// lets this user see (for an ordinary user: their own processes only).
// The exclusive open cannot keep out a program that opened the port first
// without locking it; this is how a window can at least say so.
struct PortOpener {
    int pid = 0;
    std::string name;  // the process's command name
};
std::vector<PortOpener> otherOpeners(int fd);
// "cat (pid 4242), minicom (pid 4250)"
std::string openersText(const std::vector<PortOpener>& openers);

// Raw 8-bit mode: no echo, no line editing, no signals, no CR/NL mapping,
// no flow control, modem control lines ignored (CLOCAL), receiver on,
// VMIN=0 VTIME=0. Speed and framing are left as they are.
int makeRaw(int fd);

// True for the rates the tools offer and the usual termios rates; other
// rates are still attempted through BOTHER by setLineSettings.
bool isStandardBaud(uint32_t baud);

// Sets speed (any rate: standard ones by their B-code, others such as
// 76800 through termios2/BOTHER), data bits, parity, stop bits, and sets
// the input parity check exactly when parity is not none (s.parityCheck is
// ignored). EINVAL for a rate of 0, data bits outside 5..8, parity outside
// 0..4 or stop bits other than 0 and 2; nothing is changed then.
int setLineSettings(int fd, const LineSettings& s);
int getLineSettings(int fd, LineSettings& out);

// Flow control: 0 none, 1 hardware (CRTSCTS), 2 software (IXON|IXOFF).
int setFlowControl(int fd, int mode);
int getFlowControl(int fd, int& mode);

// Discards what waits in both the input and the output queue.
int flushQueues(int fd);

// Result of a bounded read or write.
struct IoResult {
    enum Status { Done, TimedOut, Cancelled, HungUp, Failed };
    Status status = Done;
    size_t count = 0;  // bytes transferred
    int error = 0;     // errno when Failed
};

// Waits up to timeoutMs (negative: no limit) for input, then reads what is
// waiting, up to len bytes, and returns at once with it (it does not wait
// for len bytes). TimedOut with count 0 when nothing came; Cancelled when
// cancelFd (optional, e.g. WakeFd::fd()) became readable first; HungUp when
// the device went away (USB unplugged, pty master closed) — the caller
// should stop reading then, as every further read fails the same way.
IoResult readWithTimeout(int fd, void* buf, size_t len, int timeoutMs, int cancelFd = -1);

// Writes all of buf, waiting for room in the output queue up to timeoutMs
// in total (negative: no limit). Done when everything is queued for
// sending; TimedOut or HungUp with the count written so far.
IoResult writeAll(int fd, const void* buf, size_t len, int timeoutMs);

// A time-out counted from construction, in the form poll() takes.
class Deadline {
public:
    explicit Deadline(int timeoutMs);  // negative: without limit
    int pollMs() const;                // milliseconds left (0 once passed), -1 without limit

private:
    bool limited_;
    std::chrono::steady_clock::time_point end_;
};

// errno values with which a tty says it has gone away (hang-up, unplugged).
bool isHangUpError(int err);

// Bytes waiting in the input queue, or -1 (errno kept) on failure.
int inputQueued(int fd);

}  // namespace serial
