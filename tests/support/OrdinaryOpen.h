#pragma once

#include <string>

// Opens `path` the way the tools do (read-write, then flock(LOCK_EX|LOCK_NB))
// in a child process without CAP_SYS_ADMIN, so the terminal's exclusive flag
// applies as it does to an ordinary user even when the tests run as root.
// 0 when both steps succeed, else the errno of the failed one (EBUSY: the
// flag; EWOULDBLOCK: another holder's lock); -1 when the child could not run.
int openAsOrdinaryUser(const std::string& path);
