// Work shared among the machine's threads.
//
// The number of threads is the OpenMP one: every core the process may use,
// unless OMP_NUM_THREADS says otherwise.  Work is shared only where its parts
// are independent (rows of a table, each computed on its own), so that the
// results are the same for any number of threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zept::zelmor {

// The number of threads a parallel part may use.
int thread_count();

// Calls body(first, last) for consecutive ranges of [0, n), at most `grain`
// long, on the machine's threads.  The body must not end the process or write
// outside its own range's results.
template <class Body>
void for_row_ranges(std::size_t n, std::size_t grain, const Body& body) {
    const auto tasks = static_cast<std::int64_t>((n + grain - 1) / grain);
#pragma omp parallel for schedule(dynamic, 1) if (tasks > 1)
    for (std::int64_t t = 0; t < tasks; ++t) {
        const auto first = static_cast<std::size_t>(t) * grain;
        body(first, std::min(n, first + grain));
    }
}

}  // namespace zept::zelmor
