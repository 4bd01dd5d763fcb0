// The number of threads the programs' parallel parts use, set for a scope
// through the environment (the setting reaches programs run from the test).
#pragma once

#include <cstdlib>
#include <string>

namespace zept::test {

class Thread_Count {
public:
    explicit Thread_Count(int n) { ::setenv("ZEPT_THREADS", std::to_string(n).c_str(), 1); }
    ~Thread_Count() { ::unsetenv("ZEPT_THREADS"); }
    Thread_Count(const Thread_Count&) = delete;
    Thread_Count& operator=(const Thread_Count&) = delete;
};

}  // namespace zept::test
