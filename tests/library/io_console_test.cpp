// The console as a calling program shares it: what the library writes to
// standard output arrives in order with what the program writes through
// printf and std::cout, on a pipe and on a terminal; console records end with
// LF alone; a prompt is visible before its answer is read; and the program
// and the library read the lines of standard input in turn.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* expected_before_answer =
    "printf 1\n"
    "library record 2\n"
    "cout 3\n"
    "library formatted 4\n"
    "printf 5, library ends line 5\n"
    " library free 6\n"
    "cout 7\n"
    "Answer? => ";
constexpr const char* expected_after_answer =
    "printf got 42\n"
    "cout got second\n"
    "library got third\n"
    "printf 11\n";

// Reads what `fd` delivers until `want` bytes have come, the writer closes
// its end, or nothing arrives for five seconds.
std::string read_until(int fd, std::size_t want) {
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

// The writer's exit status; a writer still waiting after five seconds (for
// input it will never get) is killed.
int finish(pid_t pid) {
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 500) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Sends the answers once the prompt has arrived, then takes the rest.
void converse(int in_fd, int out_fd, pid_t pid) {
    const std::string before = read_until(out_fd, std::string(expected_before_answer).size());
    EXPECT_EQ(before, expected_before_answer);
    const std::string answers = "42\nsecond\nthird\n";
    ASSERT_EQ(::write(in_fd, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    EXPECT_EQ(read_until(out_fd, std::string(expected_after_answer).size() + 1), expected_after_answer);
    EXPECT_EQ(finish(pid), 0);
}

TEST(Console, LibraryAndProgramShareStandardOutputAndInputOnAPipe) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        ::execl(CONSOLE_WRITER, CONSOLE_WRITER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    converse(in[1], out[0], pid);
    ::close(in[1]);
    ::close(out[0]);
}

// The terminal passes bytes as they are (no echo, no CR added), so the test
// sees the line ends the library writes.
TEST(Console, LibraryAndProgramShareStandardOutputAndInputOnATerminal) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave_name = ::ptsname(master);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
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
        ::execl(CONSOLE_WRITER, CONSOLE_WRITER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    converse(master, master, pid);
    ::close(master);
}

}  // namespace
