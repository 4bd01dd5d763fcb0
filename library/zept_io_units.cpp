// Units and text files: the table of connected units, record reading and
// writing, and the process ends for unchecked input/output errors.
#include "zept_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zept::io {
namespace {

constexpr std::size_t read_chunk = std::size_t{1} << 20;
constexpr std::size_t write_flush_at = std::size_t{1} << 16;

struct Unit {
    int number = -1;
    int fd = -1;
    bool console = false;    // records end with LF alone
    bool reading = false;
    bool owns_fd = false;
    bool at_end = false;     // the reader reached the end of the file
    // The C stream of a console unit: the library reads and writes the
    // console through the streams the calling program uses (printf, and
    // std::cout, which is synchronised with them), so their texts stay in order.
    std::FILE* stream = nullptr;
    std::size_t first_fill = read_chunk;  // size of the read buffer at its first fill
    std::string name;        // as opened, trailing blanks removed
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<char> in;    // read buffer
    std::size_t in_pos = 0;
    std::size_t in_len = 0;
    std::string out;         // write buffer
};

struct UnitTable {
    std::vector<std::unique_ptr<Unit>> units;

    UnitTable() {
        add_console(stdin_unit, 0, stdin, true, "stdin");
        add_console(stdout_unit, 1, stdout, false, "stdout");
        add_console(stderr_unit, 2, stderr, false, "stderr");
    }
    void add_console(int number, int fd, std::FILE* stream, bool reading, const char* name) {
        auto u = std::make_unique<Unit>();
        u->number = number;
        u->fd = fd;
        u->stream = stream;
        u->console = true;
        u->reading = reading;
        u->name = name;
        units.push_back(std::move(u));
    }
    Unit* find(int number) {
        for (auto& u : units)
            if (u->number == number) return u.get();
        return nullptr;
    }
};

UnitTable& table() {
    static UnitTable* t = new UnitTable();  // never destroyed: flushed by the exit handler
    return *t;
}

std::string file_name(std::string_view name) { return std::string(trim_right(name)); }

std::string describe(const Unit& u) {
    return "unit " + std::to_string(u.number) + " (" + u.name + ")";
}

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// Hands the buffered records to the file, or to the C stream of a console
// unit, and empties the buffer; false when they could not be written.
bool hand_over(Unit& u) {
    const bool ok = u.stream != nullptr ? std::fwrite(u.out.data(), 1, u.out.size(), u.stream) == u.out.size()
                                        : write_all(u.fd, u.out.data(), u.out.size());
    u.out.clear();
    return ok;
}

// The buffer is emptied before the fatal path, which does not write it again.
void flush(Unit& u) {
    if (!u.out.empty() && !hand_over(u))
        fatal_io_error("cannot write to " + describe(u) + ": " + std::strerror(errno));
}

// As flush, and a console unit's C stream too: what it holds reaches the
// terminal or the pipe.
void flush_through(Unit& u) {
    flush(u);
    if (u.stream != nullptr && !u.reading && std::fflush(u.stream) != 0)
        fatal_io_error("cannot write to " + describe(u) + ": " + std::strerror(errno));
}

// Flushes the console output before the program waits for an answer.
void flush_console_output() {
    if (Unit* u = table().find(stdout_unit)) flush_through(*u);
    if (Unit* u = table().find(stderr_unit)) flush_through(*u);
}

void flush_at_exit() { flush_all_units(); }

[[noreturn]] void out_of_memory() { fatal_allocation(); }

// Installed before main: allocation failures end the process with status 1
// and buffered records reach their files at exit.
[[maybe_unused]] const bool runtime_ready = [] {
    std::set_new_handler(out_of_memory);
    std::atexit(flush_at_exit);
    table();
    return true;
}();

Unit& connected(int unit, const char* action) {
    Unit* u = table().find(unit);
    if (u == nullptr)
        fatal_io_error(std::string("cannot ") + action + " unit " + std::to_string(unit) + ": it is not connected");
    return *u;
}

// A unit records are written to; they are appended to its buffer directly,
// so a record costs no extra copy.
Unit& output_unit(int unit) {
    Unit& u = connected(unit, "write to");
    if (u.reading) fatal_io_error("cannot write to " + describe(u) + ": opened for reading");
    return u;
}

std::string_view record_end(const Unit& u) { return u.console ? "\n" : "\r\n"; }

// Console records go to their C stream at once, which buffers them as it
// buffers the calling program's own output; files are written when their
// buffer is full.
void after_write(Unit& u) {
    if (u.stream != nullptr || u.out.size() >= write_flush_at) flush(u);
}

// Standard input is read one line at a time from its C stream, which the
// calling program's scanf and std::cin share.
bool refill_from_stream(Unit& u, int& status) {
    const std::size_t before = u.in_len;
    for (int c; (c = getc_unlocked(u.stream)) != EOF;) {
        if (u.in_len == u.in.size()) u.in.resize(u.in.size() * 2);
        u.in[u.in_len++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (u.in_len > before) return true;
    if (std::ferror(u.stream)) {
        std::clearerr(u.stream);
        status = iostat_error;
    } else {
        u.at_end = true;
    }
    return false;
}

// Fills the read buffer; returns false at the end of the file.
bool refill(Unit& u, int& status) {
    if (u.in.empty()) u.in.resize(u.first_fill);
    if (u.in_pos > 0) {
        std::memmove(u.in.data(), u.in.data() + u.in_pos, u.in_len - u.in_pos);
        u.in_len -= u.in_pos;
        u.in_pos = 0;
    }
    if (u.in_len == u.in.size()) u.in.resize(u.in.size() * 2);
    if (u.stream != nullptr) return refill_from_stream(u, status);
    for (;;) {
        ssize_t k = ::read(u.fd, u.in.data() + u.in_len, u.in.size() - u.in_len);
        if (k < 0) {
            if (errno == EINTR) continue;
            status = iostat_error;
            return false;
        }
        if (k == 0) {
            u.at_end = true;
            return false;
        }
        u.in_len += static_cast<std::size_t>(k);
        return true;
    }
}

int read_one(Unit& u, std::string& record) {
    if (!u.reading) return iostat_error;
    if (u.fd == 0) flush_console_output();
    for (;;) {
        const char* start = u.in.data() + u.in_pos;
        const std::size_t avail = u.in_len - u.in_pos;
        if (const void* nl = avail ? std::memchr(start, '\n', avail) : nullptr) {
            std::size_t len = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
            u.in_pos += len + 1;
            if (len > 0 && start[len - 1] == '\r') --len;
            record.assign(start, len);
            return iostat_ok;
        }
        int status = iostat_ok;
        if (u.at_end || !refill(u, status)) {
            if (status != iostat_ok) return status;
            // A last line without a line feed is a record too, as every
            // editor and Fortran runtime reads it.
            if (u.in_pos == u.in_len) return iostat_end;
            const char* rest = u.in.data() + u.in_pos;  // refill may have moved the buffer
            std::size_t len = u.in_len - u.in_pos;
            if (rest[len - 1] == '\r') --len;
            record.assign(rest, len);
            u.in_pos = u.in_len;
            return iostat_ok;
        }
    }
}

int open_unit(int unit, std::string_view filename, Access access) {
    close_unit(unit);
    // No unit to connect: the standard units stay what they are.
    if (Unit* u = table().find(unit); unit < 0 || (u != nullptr && u->console)) {
        errno = EBADF;
        return iostat_error;
    }
    const std::string name = file_name(filename);
    if (name.empty()) {
        errno = ENOENT;  // as the system says of an empty path
        return iostat_error;
    }
    int flags = access == Access::read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return iostat_error;
    struct stat st{};
    const bool known = ::fstat(fd, &st) == 0;
    // A directory opens for reading but fails at its first read: refused
    // here, so that its opener learns what it is.
    if (known && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return iostat_error;
    }
    auto u = std::make_unique<Unit>();
    u->number = unit;
    u->fd = fd;
    u->owns_fd = true;
    u->reading = access == Access::read;
    u->name = name;
    if (known) {
        u->dev = st.st_dev;
        u->ino = st.st_ino;
        // A file shorter than a chunk is read whole into a buffer of its
        // size (a byte more, to meet its end in the same read): a file of a
        // few lines costs no megabyte.  The buffer grows for longer records.
        if (S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<std::size_t>(st.st_size) < read_chunk)
            u->first_fill = static_cast<std::size_t>(st.st_size) + 1;
    }
    table().units.push_back(std::move(u));
    return iostat_ok;
}

}  // namespace

void flush_all_units() {
    // Never recurse into the fatal path while flushing for it.
    for (auto& u : table().units) {
        if (!u->out.empty()) hand_over(*u);
        if (u->stream != nullptr && !u->reading) std::fflush(u->stream);
    }
}

namespace detail {
Process_End_Hook process_end_hook = nullptr;
}  // namespace detail

void fatal_io_error(std::string_view what) {
    if (detail::process_end_hook != nullptr) detail::process_end_hook(2, what);
    flush_all_units();
    std::string msg = "Input/output error: ";
    msg.append(what);
    msg.push_back('\n');
    write_all(2, msg.data(), msg.size());
    std::_Exit(2);
}

void fatal_allocation() {
    static const char msg[] = "Memory allocation failed\n";
    if (detail::process_end_hook != nullptr) detail::process_end_hook(1, std::string_view(msg, sizeof msg - 2));
    flush_all_units();
    write_all(2, msg, sizeof msg - 1);
    std::_Exit(1);
}

std::size_t memory_budget() {
    static const std::size_t budget = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
        std::size_t memory = pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page)
                                                   : std::size_t{1} << 32;
        struct rlimit limit{};
        if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            memory = std::min(memory, static_cast<std::size_t>(limit.rlim_cur));
        return memory / 2;
    }();
    return budget;
}

bool file_exists(std::string_view filename) {
    const std::string name = file_name(filename);
    struct stat st{};
    return !name.empty() && ::stat(name.c_str(), &st) == 0;
}

bool is_connected(int unit) { return table().find(unit) != nullptr; }

int unit_of_file(std::string_view filename) {
    const std::string name = file_name(filename);
    struct stat st{};
    const bool exists = !name.empty() && ::stat(name.c_str(), &st) == 0;
    for (auto& u : table().units) {
        if (u->console) continue;
        if (exists ? (u->dev == st.st_dev && u->ino == st.st_ino) : u->name == name) return u->number;
    }
    return -1;
}

int try_open_file(int unit, std::string_view filename, Access access) { return open_unit(unit, filename, access); }

std::string why_unreadable(int error) {
    if (error == ENOENT) return "does not exist";
    if (error == EISDIR) return "is a directory";
    std::string why = "cannot be read: ";
    why += std::strerror(error);
    return why;
}

void open_file(int unit, std::string_view filename, Access access) {
    if (open_unit(unit, filename, access) == iostat_ok) return;
    const int error = errno;
    std::string what = "the file '" + file_name(filename) + "' ";
    if (access == Access::read) {
        what += why_unreadable(error);
    } else {
        what += "cannot be written: ";
        what += std::strerror(error);
    }
    fatal_io_error(what);
}

void close_unit(int unit) {
    auto& units = table().units;
    for (std::size_t k = 0; k < units.size(); ++k) {
        Unit& u = *units[k];
        if (u.number != unit || u.console) continue;
        flush(u);
        if (u.owns_fd) ::close(u.fd);
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(k));
        return;
    }
}

void rewind_unit(int unit) {
    Unit& u = connected(unit, "rewind");
    flush_through(u);
    if (u.console) return;
    if (::lseek(u.fd, 0, SEEK_SET) < 0) fatal_io_error("cannot rewind " + describe(u));
    u.in_pos = u.in_len = 0;
    u.at_end = false;
}

void flush_unit(int unit) {
    if (Unit* u = table().find(unit)) flush_through(*u);
}

int try_read_record(int unit, std::string& record) {
    Unit* u = table().find(unit);
    if (u == nullptr) return iostat_error;
    return read_one(*u, record);
}

void read_record(int unit, std::string& record) {
    Unit& u = connected(unit, "read from");
    const int status = read_one(u, record);
    if (status == iostat_end) fatal_io_error("end of file reading " + describe(u));
    if (status != iostat_ok) fatal_io_error("cannot read from " + describe(u));
}

void write_partial(int unit, std::string_view text) {
    Unit& u = output_unit(unit);
    u.out.append(text);
    after_write(u);
}

void write_record(int unit, std::string_view record) {
    Unit& u = output_unit(unit);
    u.out.append(record);
    u.out.append(record_end(u));
    after_write(u);
}

namespace detail {

std::vector<OutValue>& out_scratch() {
    static std::vector<OutValue> v;
    return v;
}

std::vector<InValue>& in_scratch() {
    static std::vector<InValue> v;
    return v;
}

namespace {

int unit_source(void* ctx, std::string& record) {
    Unit* u = table().find(*static_cast<int*>(ctx));
    return u == nullptr ? iostat_error : read_one(*u, record);
}

struct TextSource {
    std::string_view text;
    bool done = false;
};

int text_source(void* ctx, std::string& record) {
    auto* t = static_cast<TextSource*>(ctx);
    if (t->done) return iostat_end;
    t->done = true;
    record.assign(t->text);
    return iostat_ok;
}

int finish_read(int unit, int status, bool fatal) {
    if (status != iostat_ok && fatal) {
        Unit* u = table().find(unit);
        const std::string where = u ? describe(*u) : "unit " + std::to_string(unit);
        fatal_io_error((status == iostat_end ? "end of file reading " : "bad input reading ") + where);
    }
    return status;
}

}  // namespace

void write_values(int unit, const Format& f, std::span<const OutValue> v) {
    Unit& u = output_unit(unit);
    format_write(f, v, u.out, record_end(u));
    after_write(u);
}

void write_free_values(int unit, std::span<const OutValue> v) {
    Unit& u = output_unit(unit);
    free_write(v, u.out);
    u.out.append(record_end(u));
    after_write(u);
}

int read_values(int unit, const Format& f, std::span<const InValue> v, bool fatal) {
    int number = unit;
    return finish_read(unit, format_read(f, v, RecordSource{unit_source, &number}), fatal);
}

int read_free_values(int unit, std::span<const InValue> v, bool fatal) {
    int number = unit;
    return finish_read(unit, free_read(v, RecordSource{unit_source, &number}), fatal);
}

int read_text_values(std::string_view text, const Format* f, std::span<const InValue> v) {
    TextSource t{text};
    RecordSource src{text_source, &t};
    return f ? format_read(*f, v, src) : free_read(v, src);
}

}  // namespace detail
}  // namespace zept::io
