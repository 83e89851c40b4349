#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "CommandHost.h"
#include "Compose.h"
#include "PtyPair.h"

// Plays the main window for the dialogs: sends framed sentences to the slave
// side of a pseudo-terminal (the test reads them at the receiver's end) and,
// for a serial-settings Send, does what the real window does with its own
// port: sends, waits a second with the event loop running, switches the speed.
class FakeHost : public CommandHost {
public:
    FakeHost() {
        fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        if (fd >= 0 && tcgetattr(fd, &tio) == 0) {
            cfmakeraw(&tio);
            cfsetspeed(&tio, B9600);
            tcsetattr(fd, TCSANOW, &tio);
        }
    }
    ~FakeHost() override {
        if (fd >= 0) ::close(fd);
    }

    void sendSentence(const std::string& sentence) override {
        const std::string framed = commands::framedForSending(sentence);
        if (::write(fd, framed.data(), framed.size()) < 0) writeFailed = true;
        sent.push_back(sentence);
    }
    void appendToTrafficBox(const std::string& text) override { traffic.push_back(text); }
    CommandSettings& commandSettings() override { return settings; }

    // The window's answer to SerialSettingsDialog::sendRequested.
    void changeReceiverBaud(const std::string& sentence, unsigned baud) {
        sendSentence(sentence);
        QEventLoop loop;
        QTimer::singleShot(kBaudSwitchPauseMs, &loop, &QEventLoop::quit);
        loop.exec();
        switchPortBaud(baud);
    }
    static constexpr int kBaudSwitchPauseMs = 1000;

    void switchPortBaud(unsigned baud) {
        termios tio{};
        tcgetattr(fd, &tio);
        cfsetspeed(&tio, speedCode(baud));
        tcsetattr(fd, TCSANOW, &tio);
        switches.push_back(baud);
    }

    // The speed the device reports now.
    speed_t portSpeed() const {
        termios tio{};
        tcgetattr(fd, &tio);
        return cfgetospeed(&tio);
    }

    static speed_t speedCode(unsigned baud) {
        switch (baud) {
            case 1200:
                return B1200;
            case 2400:
                return B2400;
            case 4800:
                return B4800;
            case 9600:
                return B9600;
            case 19200:
                return B19200;
            case 38400:
                return B38400;
            case 57600:
                return B57600;
            default:
                return B0;
        }
    }

    PtyPair pty;
    int fd = -1;
    bool writeFailed = false;
    CommandSettings settings;
    std::vector<std::string> sent;
    std::vector<std::string> traffic;
    std::vector<unsigned> switches;
};
