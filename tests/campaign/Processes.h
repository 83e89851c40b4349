#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// receiver-sim as a child process: started with its options, its terminal's
// path read from the first line it prints, ended by the destructor.
class SimChild {
public:
    SimChild() = default;
    ~SimChild();
    SimChild(const SimChild&) = delete;
    SimChild& operator=(const SimChild&) = delete;

    bool start(const std::vector<std::string>& args);
    const std::string& path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string path_;
};

struct ProgramResult {
    int status = -1;  // exit status; -1 for a time-out or a death by signal
    std::string out;
    std::string err;
};

// Runs a program of the build to its end, capturing both outputs. With
// interruptAfterMs >= 0 it gets SIGINT that long after its start.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                         int interruptAfterMs = -1);

std::string readWholeFile(const std::string& path);
std::string makeTempDir();
