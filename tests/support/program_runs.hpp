// End-to-end runs of a program: each run directory holds the answers piped
// to standard input (answers.txt), the expected exit status (status), the
// expected standard output (stdout.txt; a line beginning "@@CONTAINS@@" need
// only contain the rest of it) and the files the run writes (files/), byte
// for byte.  A run works on a copy of an input directory; its own input/
// directory adds or replaces files (a directory there stands in the place of
// an input file) and a file `omit` lists input files left out.  A file
// `environment` holds NAME=value lines set in the program's environment.
// stderr.txt, when present, lists texts that standard error must contain;
// otherwise standard error must be empty.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zept::test {

namespace fs = std::filesystem;

struct Program_Run {
    std::string name;
    fs::path input;  // the refinement's files
    fs::path run;    // answers, status, expected output
};

// Runs are named in test output by their directory.
inline void PrintTo(const Program_Run& r, std::ostream* os) { *os << r.run.string(); }

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t at = text.find('\n', from);
        if (at == std::string::npos) at = text.size();
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return lines;
}

// Every run directory under `root` whose name starts with `prefix`.
inline void add_runs(std::vector<Program_Run>& runs, const std::string& group, const fs::path& input,
                     const fs::path& root, const std::string& prefix = "") {
    if (!fs::is_directory(root)) return;
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_directory() && e.path().filename().string().rfind(prefix, 0) == 0) dirs.push_back(e.path());
    std::sort(dirs.begin(), dirs.end());
    for (const auto& d : dirs) {
        std::string name = group + "_" + d.filename().string();
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        runs.push_back({name, input, d});
    }
}

// The runs of a program: the worked runs of the reference refinement whose
// names begin with the program's, the runs of the bundled example and the
// fixtures (on the reference refinement's files), under data/<program>/.
inline std::vector<Program_Run> program_runs(const std::string& program, const fs::path& data,
                                             const fs::path& source) {
    std::vector<Program_Run> runs;
    add_runs(runs, "reference", data / "refinement-example" / "input", data / "refinement-example" / "runs",
             program + "-");
    add_runs(runs, "example", source / "examples" / "refinement", data / program / "example-runs");
    add_runs(runs, "fixture", data / "refinement-example" / "input", data / program / "fixture-runs");
    return runs;
}

struct Run_Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` in `dir` with `answers` (a file, or none) on standard input,
// its environment this process's with the NAME=value entries of `setting`.
inline Run_Result execute(const fs::path& program, const fs::path& dir, const fs::path& answers,
                          const std::vector<std::string>& setting = {}) {
    const fs::path out = dir / ".stdout";
    const fs::path err = dir / ".stderr";
    // Built before the fork: the child only calls what is safe there.
    std::vector<std::string> entries(setting);
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(setting.begin(), setting.end(), [&](const std::string& s) { return s.rfind(name, 0) == 0; }))
            entries.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int in = open(fs::exists(answers) ? answers.c_str() : "/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Run_Result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_file(out);
    r.err = read_file(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

// The first line where `actual` and `expected` differ, for the failure message.
inline std::string first_difference(const std::string& actual, const std::string& expected) {
    const auto a = split_lines(actual);
    const auto e = split_lines(expected);
    for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "<none>";
        const std::string y = i < e.size() ? e[i] : "<none>";
        if (x != y) return "line " + std::to_string(i + 1) + ":\n  actual:   [" + x + "]\n  expected: [" + y + "]";
    }
    return "same lines, different bytes (line ends?)";
}

inline bool stdout_matches(const std::string& actual, const std::string& expected) {
    const bool actual_ends = !actual.empty() && actual.back() == '\n';
    const bool expected_ends = !expected.empty() && expected.back() == '\n';
    if (actual_ends != expected_ends) return false;
    const auto a = split_lines(actual);
    const auto e = split_lines(expected);
    if (a.size() != e.size()) return false;
    static const std::string contains = "@@CONTAINS@@";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (e[i].rfind(contains, 0) == 0) {
            if (a[i].find(e[i].substr(contains.size())) == std::string::npos) return false;
        } else if (a[i] != e[i]) {
            return false;
        }
    }
    return true;
}

// Copies the input, runs the program and compares everything it produced.
inline void check_run(const fs::path& program, const fs::path& scratch_root, const Program_Run& r) {
    const fs::path dir = scratch_root / r.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::set<std::string> omit;
    if (fs::exists(r.run / "omit")) {
        std::istringstream s(read_file(r.run / "omit"));
        for (std::string f; s >> f;) omit.insert(f);
    }
    std::set<std::string> inputs;
    for (const auto& e : fs::directory_iterator(r.input))
        if (e.is_regular_file() && !omit.count(e.path().filename().string())) {
            fs::copy_file(e.path(), dir / e.path().filename());
            inputs.insert(e.path().filename().string());
        }
    if (fs::is_directory(r.run / "input"))
        for (const auto& e : fs::directory_iterator(r.run / "input")) {
            fs::remove_all(dir / e.path().filename());
            fs::copy(e.path(), dir / e.path().filename(), fs::copy_options::recursive);
            inputs.insert(e.path().filename().string());
        }

    std::vector<std::string> setting;
    if (fs::exists(r.run / "environment"))
        for (const auto& line : split_lines(read_file(r.run / "environment")))
            if (!line.empty()) setting.push_back(line);
    const Run_Result got = execute(program, dir, r.run / "answers.txt", setting);

    const int expected_status = std::stoi(read_file(r.run / "status"));
    EXPECT_EQ(got.status, expected_status) << "standard error:\n" << got.err;
    const std::string expected_out = read_file(r.run / "stdout.txt");
    EXPECT_TRUE(stdout_matches(got.out, expected_out)) << first_difference(got.out, expected_out);
    if (fs::exists(r.run / "stderr.txt")) {
        for (const auto& text : split_lines(read_file(r.run / "stderr.txt")))
            EXPECT_NE(got.err.find(text), std::string::npos) << "standard error lacks [" << text << "]:\n" << got.err;
    } else {
        EXPECT_EQ(got.err, "");
    }

    std::set<std::string> expected_files;
    if (fs::is_directory(r.run / "files"))
        for (const auto& e : fs::directory_iterator(r.run / "files")) {
            const std::string name = e.path().filename().string();
            expected_files.insert(name);
            ASSERT_TRUE(fs::exists(dir / name)) << name << " was not written";
            const std::string actual = read_file(dir / name);
            const std::string expected = read_file(e.path());
            EXPECT_TRUE(actual == expected) << name << ": " << first_difference(actual, expected);
        }
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (!inputs.count(name)) written.insert(name);
    }
    EXPECT_EQ(written, expected_files) << "files written differ from the files expected";
}

}  // namespace zept::test
