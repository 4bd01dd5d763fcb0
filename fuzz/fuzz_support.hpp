// What the fuzz targets share: a scratch directory of their own for the files
// the readers open, the input cut into lines, and the process ends.
//
// A library reader must end in its error state or with a result, whatever it
// is given: a library target that reaches a process end aborts, which
// libFuzzer reports with the input.  The programs end the process where
// their dialogue says so (status 2 for input they cannot read, 1 when memory
// runs out): a program target runs its reading steps through run_step, which
// turns such an end into the end of that step.
#pragma once

#include "zept_core.hpp"
#include "zept_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zept::fuzz {

using Lines = std::vector<Text<132>>;

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input as the readers hold a file: cut at its line feeds, a carriage
// return before one dropped, each line cut or padded to 132 characters.  A
// last line without a line feed is kept: the readers take line arrays from
// any source.
inline Lines lines_of(std::string_view text) {
    Lines lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// Takes the first line (without its line feed) off `text`.
inline std::string_view take_line(std::string_view& text) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    return line;
}

// The integers of a line ("34 449 3"), each bounded to lo..hi; `fallback`
// for those missing or unreadable.  Counts that the real programs take from
// another file come this way, bounded so that what they size stays small.
inline std::vector<int> counts_of(std::string_view line, std::size_t n, int lo, int hi, int fallback) {
    std::vector<int> out(n, fallback);
    std::size_t k = 0;
    std::size_t i = 0;
    while (k < n && i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t j = line.find_first_of(" \t", i);
        const std::string word(line.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        i = j == std::string_view::npos ? line.size() : j;
        if (word.empty()) break;
        char* end = nullptr;
        const long v = std::strtol(word.c_str(), &end, 10);
        if (end != word.c_str() && *end == '\0') out[k] = static_cast<int>(v < lo ? lo : v > hi ? hi : v);
        ++k;
    }
    return out;
}

// The lines of a text as the records of a formatted or free-form read.
struct Record_Lines {
    std::string_view rest;
    static int next(void* ctx, std::string& record) {
        auto& self = *static_cast<Record_Lines*>(ctx);
        if (self.rest.empty()) return io::iostat_end;
        record.assign(take_line(self.rest));
        return io::iostat_ok;
    }
    io::RecordSource source() { return {next, this}; }
};

// A program's defined end of the process, as run_step sees it.
struct Process_End {
    int status;
};

namespace detail {

inline std::string& scratch_path() {
    static std::string path;
    return path;
}

inline void remove_scratch() {
    const std::string& dir = scratch_path();
    if (dir.empty()) return;
    // Only the few fixed names the targets and the readers use live there.
    for (const char* name : {"structure", "publish.cif", "publish.fcf", "design.m", "normal0.m", "parameters.dat",
                             "records", "molecule"})
        ::unlink((dir + "/" + name).c_str());
    ::rmdir(dir.c_str());
}

[[noreturn]] inline void library_end(int status, std::string_view what) {
    std::fprintf(stderr, "\nA library reader ended the process (status %d): %.*s\n", status,
                 static_cast<int>(what.size()), what.data());
    std::abort();
}

[[noreturn]] inline void program_end(int status, std::string_view what) {
    // The formatter's own faults (a format that does not parse, or that does
    // not fit its values) are faults of the code, never of the input.
    if (what.starts_with("invalid format ") || what.starts_with("format ")) library_end(status, what);
    throw Process_End{status};
}

}  // namespace detail

// Once per process, before the first input: make a scratch directory of
// this process alone for the files the readers open, read an empty standard
// input and discard the standard output (the programs' messages).
// `program` says which ends are expected.  The program targets work in the
// scratch directory while a step runs: an input that fails there is written
// where the fuzzer was started unless -artifact_prefix says otherwise.
inline void start(int* argc, char*** argv, bool program) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zept-fuzz-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    detail::scratch_path() = templ;
    std::atexit(detail::remove_scratch);
    const int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int null_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_in < 0 || null_out < 0 || ::dup2(null_in, 0) < 0 || ::dup2(null_out, 1) < 0) std::abort();
    ::close(null_in);
    ::close(null_out);
    io::detail::process_end_hook = program ? detail::program_end : detail::library_end;
    // The programs share their work among threads: two, unless ZEPT_THREADS
    // says otherwise, so that the shared parts run in parallel and a fuzzing
    // process still takes no more than its share of the machine.
    if (program) ::setenv("ZEPT_THREADS", "2", 0);

    bool prefix = false;
    for (int k = 1; k < *argc; ++k) prefix = prefix || std::string_view((*argv)[k]).starts_with("-artifact_prefix=");
    if (program && !prefix) {
        // libFuzzer reads its flags after this call: the added flag counts.
        static std::string flag;
        static std::vector<char*> args;
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd) == nullptr) std::abort();
        flag = std::string("-artifact_prefix=") + cwd + "/";
        args.assign(*argv, *argv + *argc);
        args.insert(args.begin() + 1, flag.data());
        args.push_back(nullptr);
        *argv = args.data();
        *argc += 1;
    }
}

// The path of a file of the scratch directory.
inline std::string scratch_file(const char* name) { return detail::scratch_path() + "/" + name; }

// Writes `text` to the file `name` of the scratch directory.
inline void write_file(const char* name, std::string_view text) {
    const int fd = ::open(scratch_file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t k = ::write(fd, text.data() + done, text.size() - done);
        if (k <= 0) std::abort();
        done += static_cast<std::size_t>(k);
    }
    ::close(fd);
}

// The input of a program target: a first line of counts that the program
// would take from another file (n of them, each bounded to lo..hi, fallback
// when missing), then the program's file `name`, written to the scratch
// directory.  Returns the counts.
inline std::vector<int> program_input(const std::uint8_t* data, std::size_t size, const char* name, std::size_t n,
                                      int lo, int hi, int fallback) {
    std::string_view rest = as_text(data, size);
    const std::vector<int> counts = counts_of(take_line(rest), n, lo, hi, fallback);
    write_file(name, rest);
    return counts;
}

// Runs one reading step of a program in the scratch directory, where the
// program finds its files under their fixed names; false when it ended the
// process the way the program's dialogue defines.
template <class F>
bool run_step(F step) {
    static const std::string home = [] {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd) == nullptr) std::abort();
        return std::string(cwd);
    }();
    struct In_Scratch {
        In_Scratch() {
            if (::chdir(detail::scratch_path().c_str()) != 0) std::abort();
        }
        ~In_Scratch() {
            if (::chdir(home.c_str()) != 0) std::abort();
        }
    } in_scratch;
    try {
        step();
        return true;
    } catch (const Process_End& end) {
        if (end.status != 1 && end.status != 2) std::abort();
        return false;
    }
}

}  // namespace zept::fuzz

// The fuzzer's initialisation of a target of the library (program false) or
// of a program's reading steps (program true).
#define ZEPT_FUZZ_TARGET_OF(program)                                  \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {  \
        zept::fuzz::start(argc, argv, program);                      \
        return 0;                                                    \
    }
