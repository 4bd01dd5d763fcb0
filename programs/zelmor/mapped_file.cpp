/*
 * Gives a read-only view of a file: mapped when it is a non-empty regular file that mmap accepts,
 * otherwise read whole into a string. Readers of its pieces call wait_turn(c) before piece c and
 * done(c) after it. done moves the first unread piece past every finished one and releases the
 * pages behind it in stretches; release does nothing for a file read whole.
 */
#include "mapped_file.hpp"

#include "machine.hpp"

#include "zept_io.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zept::zelmor {

Mapped_File::Mapped_File(const std::string& name) {
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) io::fatal_io_error("cannot open file '" + name + "': " + std::strerror(errno));
    struct stat st{};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        size_ = static_cast<std::size_t>(st.st_size);
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (p != MAP_FAILED) {
            base_ = static_cast<const char*>(p);
            ::madvise(p, size_, MADV_SEQUENTIAL);
            return;
        }
    }
    // Reached when mapping failed: size_ may already hold the file size, so it is cleared, and
    // base_ stays null so that text() serves whole_.
    size_ = 0;
    char buf[1 << 16];
    for (;;) {
        const ssize_t k = ::read(fd_, buf, sizeof buf);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) io::fatal_io_error("cannot read " + name + ": " + std::strerror(errno));
        if (k == 0) break;
        whole_.append(buf, static_cast<std::size_t>(k));
    }
}

Mapped_File::~Mapped_File() {
    if (base_ != nullptr) ::munmap(const_cast<char*>(base_), size_);
    ::close(fd_);
}

void Mapped_File::release(std::size_t from, std::size_t to) const {
    if (base_ == nullptr || from >= to) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so from is rounded down: with 4096-byte pages, 5000
    // becomes 4096.
    from = from / page * page;
    to = std::min(size_, to);
    ::madvise(const_cast<char*>(base_) + from, to - from, MADV_DONTNEED);
}

std::size_t Pages_Behind::pieces_ahead() { return 4 + static_cast<std::size_t>(thread_count()); }

void Pages_Behind::wait_turn(std::size_t c) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With next_ = 3 and ahead_ = 12, pieces 0 to 14 may start; ahead_ is 4 more than the thread
    // count.
    turn_.wait(lock, [&] { return c < next_ + ahead_; });
}

void Pages_Behind::done(std::size_t c) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_[c] = 1;
        std::size_t w = next_;
        while (w < done_.size() && done_[w] != 0) ++w;
        if (w == next_) return;
        next_ = w;
        // A stretch at a time, so that the mappings change seldom.
        if (begin_[w] - released_ >= every) {
            const std::size_t from = std::max(begin_.front(), released_ > again ? released_ - again : 0);
            released_ = begin_[w];
            file_.release(from, released_);
        }
    }
    turn_.notify_all();
}

}  // namespace zept::zelmor
