/*
 * Reports how many threads an OpenMP parallel region may use.
 */
#include "threads.hpp"

#include <omp.h>

namespace zept::zelmor {

int thread_count() { return omp_get_max_threads(); }

}  // namespace zept::zelmor
