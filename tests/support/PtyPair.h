#pragma once

#include <chrono>
#include <string>

// A pseudo-terminal pair for tests: the code under test opens slavePath()
// as its serial port; the test plays the receiver on the master side.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return masterFd_ >= 0; }
    int masterFd() const { return masterFd_; }
    const std::string& slavePath() const { return slavePath_; }

    // Writes everything to the master side (what the "receiver" sends).
    bool send(const std::string& bytes);

    // Reads what the code under test wrote to its port, until `count` bytes
    // have arrived or `timeout` passes; returns what arrived.
    std::string receive(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    // Reads whatever arrives until the line has been quiet for `quiet`.
    std::string drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));

    // Closes the master: the slave sees a hang-up, as when a USB receiver is unplugged.
    void hangUp();

private:
    int masterFd_ = -1;
    std::string slavePath_;
};
