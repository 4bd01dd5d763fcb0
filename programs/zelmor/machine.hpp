// What the machine offers: its threads, among which work is shared, and
// the vector instruction sets of its processor.
//
// The number of threads is the number of processors the process may run
// on, or the positive whole number in the environment variable ZEPT_THREADS
// (at most 1024); a run refuses any other value of it.  Work
// is shared only where its parts are independent (rows of a table, each
// computed on its own), so that the results are the same for any number of
// threads.  Threads that have nothing to do sleep; they never spin, so that
// they take nothing from the rest of the run or from other programs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zept::zelmor {

enum class Instruction_Set { generic, avx2, avx512 };

// The instruction sets this machine can run, widest first.
std::vector<Instruction_Set> usable_instruction_sets();
// The first of them, found once.
Instruction_Set widest_instruction_set();

// The number of threads a parallel part may use.
int thread_count();

// The exit status of a run that refuses its environment.
inline constexpr int status_bad_setting = 2;
// Whether ZEPT_THREADS is set to anything but a positive whole number
// (digits alone; an empty value counts as unset).  Then it says so on
// standard error, "ZEPT_THREADS must be a positive whole number, not 'abc'",
// and a run ends with status_bad_setting before it reads or writes a file.
bool thread_setting_refused();

// Runs task(0) .. task(tasks - 1), each once, on up to thread_count()
// threads (the caller's among them), handing out the tasks in order.  A
// task must not end the process.
void run_tasks(std::size_t tasks, void (*call)(const void*, std::size_t), const void* task);

// Calls body(first, last) for consecutive ranges of [0, n), at most `grain`
// long, on the machine's threads.  The body must not end the process or write
// outside its own range's results.
template <class Body>
void for_row_ranges(std::size_t n, std::size_t grain, const Body& body) {
    const std::size_t tasks = (n + grain - 1) / grain;
    auto range = [&](std::size_t t) { body(t * grain, std::min(n, (t + 1) * grain)); };
    run_tasks(
        tasks, [](const void* f, std::size_t t) { (*static_cast<const decltype(range)*>(f))(t); }, &range);
}

}  // namespace zept::zelmor
