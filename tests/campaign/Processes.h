#pragma once

#include <csignal>
#include <string>
#include <vector>

struct ProgramResult {
    int status = -1;  // exit status; -1 for a time-out or a death by signal
    std::string out;
    std::string err;
};

// Runs a program of the build to its end, capturing both outputs. With
// interruptAfterMs >= 0 it gets `interruptSignal` that long after its start;
// with interruptOnErrorLine as soon as its first line on stderr is complete.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                         int interruptAfterMs = -1, int interruptSignal = SIGINT, bool interruptOnErrorLine = false);
