#include "machine.hpp"

#include "zept_io.hpp"

#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zept::zelmor {
namespace {

// One run_tasks: its tasks are handed out through `next`; the caller returns
// once every task is done and no helper is still inside.
struct Job {
    void (*call)(const void*, std::size_t) = nullptr;
    const void* task = nullptr;
    std::size_t tasks = 0;
    std::size_t helpers = 0;  // threads besides the caller that may join
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;    // under the pool's mutex
    std::size_t joined = 0;  // helpers that joined
    std::size_t inside = 0;  // helpers still taking tasks
};

std::size_t take_tasks(Job& job) {
    std::size_t count = 0;
    for (;;) {
        const std::size_t t = job.next.fetch_add(1, std::memory_order_relaxed);
        if (t >= job.tasks) return count;
        job.call(job.task, t);
        ++count;
    }
}

// Helper threads, started when first needed and kept, asleep between jobs,
// for the rest of the process (the pool is never destroyed, so that no
// thread is waited for at exit).  A child process made by fork() has none
// of them: it runs its tasks alone.
class Pool {
public:
    void run(Job& job) {
        if (job.helpers > 0 && ::getpid() == pid_) {
            std::unique_lock<std::mutex> lock(mutex_);
            while (threads_.size() < job.helpers) threads_.emplace_back([this] { help(); });
            job_ = &job;
            ++generation_;
            lock.unlock();
            work_.notify_all();
        }
        const std::size_t mine = take_tasks(job);
        std::unique_lock<std::mutex> lock(mutex_);
        job.done += mine;
        job_ = nullptr;
        finished_.wait(lock, [&] { return job.done == job.tasks && job.inside == 0; });
    }

private:
    void help() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            Job* job = job_;
            if (job == nullptr || job->joined == job->helpers) continue;
            ++job->joined;
            ++job->inside;
            lock.unlock();
            const std::size_t mine = take_tasks(*job);
            lock.lock();
            job->done += mine;
            --job->inside;
            if (job->done == job->tasks && job->inside == 0) finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;
    Job* job_ = nullptr;
    std::uint64_t generation_ = 0;
    const pid_t pid_ = ::getpid();
};

Pool& pool() {
    static Pool* p = [] {
#if defined(__GLIBC__)
        // The helpers allocate little and briefly: with one arena for every
        // thread, the memory of a run does not grow with their number.
        ::mallopt(M_ARENA_MAX, 1);
#endif
        return new Pool();
    }();
    return *p;
}

}  // namespace

std::vector<Instruction_Set> usable_instruction_sets() {
    std::vector<Instruction_Set> sets;
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) sets.push_back(Instruction_Set::avx512);
    if (__builtin_cpu_supports("avx2")) sets.push_back(Instruction_Set::avx2);
#endif
    sets.push_back(Instruction_Set::generic);
    return sets;
}

Instruction_Set widest_instruction_set() {
    static const Instruction_Set widest = usable_instruction_sets().front();
    return widest;
}

namespace {

constexpr int max_threads = 1024;

// ZEPT_THREADS: -1 when unset or empty, 0 when it is no positive whole
// number, else the number, at most max_threads.
int thread_setting() {
    const char* s = std::getenv("ZEPT_THREADS");
    if (s == nullptr || *s == '\0') return -1;
    int n = 0;
    for (; *s != '\0'; ++s) {
        if (*s < '0' || *s > '9') return 0;
        n = std::min(10 * n + (*s - '0'), max_threads);
    }
    return n;
}

}  // namespace

bool thread_setting_refused() {
    if (thread_setting() != 0) return false;
    io::write_record(io::stderr_unit, std::string("ZEPT_THREADS must be a positive whole number, not '")
                                          .append(std::getenv("ZEPT_THREADS"))
                                          .append("'"));
    return true;
}

int thread_count() {
    if (const int n = thread_setting(); n > 0) return n;
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

void run_tasks(std::size_t tasks, void (*call)(const void*, std::size_t), const void* task) {
    if (tasks == 0) return;
    Job job;
    job.call = call;
    job.task = task;
    job.tasks = tasks;
    job.helpers = std::min<std::size_t>(tasks, static_cast<std::size_t>(thread_count())) - 1;
    if (job.helpers == 0) {
        take_tasks(job);
        return;
    }
    pool().run(job);
}

}  // namespace zept::zelmor
