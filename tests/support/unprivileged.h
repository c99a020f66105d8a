#pragma once
// Runs a check as a user without privileges, so that a file's mode really keeps it shut (root
// reads a mode-000 file anyway). As root the check runs in a child process that gives up root
// first; otherwise it runs here. True when the check passed.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace pimbo::testing {

inline bool passesWithoutPrivileges(const std::function<bool()>& check) {
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace pimbo::testing
