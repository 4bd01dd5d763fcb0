// A child process whose console the test holds: its standard input and output
// are pipes, or a pseudo-terminal that passes bytes as they are (no echo, no
// CR added to a line feed), so the test sees exactly what the child writes
// and when.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

namespace zept::test {

struct Console_Child {
    pid_t pid = -1;
    int to_child = -1;    // the child's standard input
    int from_child = -1;  // its standard output (the same descriptor on a terminal)
};

// Runs `child` in a new process on a pair of pipes; the process ends with
// status 0 when `child` returns (it may also exec another program).
inline Console_Child start_on_pipes(const std::function<void()>& child) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        child();
        ::_exit(0);
    }
    ::close(in[0]);
    ::close(out[1]);
    return {pid, in[1], out[0]};
}

// As start_on_pipes, on a pseudo-terminal in raw mode.
inline Console_Child start_on_terminal(const std::function<void()>& child) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    const std::string slave_name = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int slave = ::open(slave_name.c_str(), O_RDWR);
        if (slave < 0) ::_exit(127);
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::close(slave);
        ::close(master);
        child();
        ::_exit(0);
    }
    return {pid, master, master};
}

// What `fd` delivers until `want` bytes have come, the writer closes its end,
// or nothing arrives for five seconds.
inline std::string read_until(int fd, std::size_t want) {
    std::string got;
    char buf[256];
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // end of a pipe; EIO once a terminal's other side is closed
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// Closes the test's ends and returns the child's exit status; a child still
// running after five seconds (waiting for input it will never get) is killed.
inline int finish(const Console_Child& c) {
    ::close(c.to_child);
    if (c.from_child != c.to_child) ::close(c.from_child);
    int status = 0;
    for (int waited = 0; ::waitpid(c.pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 500) {
            ::kill(c.pid, SIGKILL);
            ::waitpid(c.pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zept::test
