// Runs of a program on the same input with different numbers of threads:
// the exit status, standard output and every file written must be the same.
#pragma once

#include "program_runs.hpp"
#include "thread_count.hpp"

#include <map>

namespace zept::test {

// Every file of a directory, by name.
inline std::map<std::string, std::string> files_of(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path());
    return files;
}

// Runs `program` on a copy of `input` with the answers, once for each
// number of threads, and compares each run with the first.
inline void check_thread_counts(const fs::path& program, const fs::path& input, const fs::path& scratch,
                                const std::string& answers, std::initializer_list<int> counts) {
    std::map<std::string, std::string> first;
    Run_Result first_run;
    for (int threads : counts) {
        const fs::path dir = scratch / ("threads-" + std::to_string(threads));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(input)) fs::copy_file(e.path(), dir / e.path().filename());
        const fs::path answers_file = scratch / "answers.txt";
        std::ofstream(answers_file, std::ios::binary) << answers;
        Run_Result run;
        {
            const Thread_Count count(threads);
            run = execute(program, dir, answers_file);
        }
        const auto files = files_of(dir);
        if (threads == *counts.begin()) {
            first = files;
            first_run = run;
            ASSERT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, first_run.status) << threads << " threads";
        EXPECT_EQ(run.out, first_run.out) << threads << " threads: standard output";
        ASSERT_EQ(files.size(), first.size()) << threads << " threads";
        for (const auto& [name, text] : first)
            EXPECT_TRUE(files.count(name) && files.at(name) == text) << threads << " threads: " << name << " differs";
    }
}

}  // namespace zept::test
