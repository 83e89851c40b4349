#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Runs build/bin/receiver-sim as a child process and plays the tool on its
// terminal: the client side is opened raw, as a serial port would be.
class SimProcess {
public:
    using ms = std::chrono::milliseconds;

    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the sim and reads the terminal path from its first output line.
    bool start(const std::vector<std::string>& args);
    const std::string& slavePath() const { return slavePath_; }
    pid_t pid() const { return pid_; }

    bool openClient();
    void closeClient();
    bool send(const std::string& bytes);
    // Reads until `text` has arrived (true) or `timeout` passes (false).
    bool readUntil(const std::string& text, ms timeout);
    // Reads whatever arrives during `span`.
    void readFor(ms span);
    // What the client has read so far; take() also forgets it.
    const std::string& received() const { return received_; }
    std::string take();
    // True when the client sees a hang-up within `timeout`.
    bool waitHangUp(ms timeout);

    // SIGTERM (unless it has gone already), then its exit status; -1 on a time-out or a signal death.
    int stop(ms timeout = ms(5000));
    // Waits for the sim to end by itself; its exit status, or -1.
    int wait(ms timeout);

private:
    bool readSome(ms timeout);

    pid_t pid_ = -1;
    int client_ = -1;
    std::string slavePath_;
    std::string received_;
};

// Sentences of `bytes` split at CR LF; a trailing piece without line end is dropped.
std::vector<std::string> crlfLines(const std::string& bytes);
// Whole text of a small file.
std::string readFile(const std::string& path);
// A fresh private folder for one test's files.
std::string makeTempDir();
// Runs the sim to its end with `args`; its exit status, standard output and error.
int runSimToEnd(const std::vector<std::string>& args, std::string& stdoutText, std::string& stderrText);
