// A large text file read through a read-only mapping, with its pages given
// back once they have been read, so that the file never weighs on the
// memory of the run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zept::zelmor {

// The file held in memory through the mapping; a file that cannot be mapped
// is read whole instead.  A file that cannot be opened ends the run.
class Mapped_File {
public:
    explicit Mapped_File(const std::string& name);
    ~Mapped_File();
    Mapped_File(const Mapped_File&) = delete;
    Mapped_File& operator=(const Mapped_File&) = delete;

    std::string_view text() const { return base_ != nullptr ? std::string_view(base_, size_) : whole_; }

    // Gives back the pages of [from, to): they are read again from the file
    // should anything touch them later.
    void release(std::size_t from, std::size_t to) const;

private:
    int fd_ = -1;
    const char* base_ = nullptr;
    std::size_t size_ = 0;
    std::string whole_;
};

// Gives back the pages of the pieces of a file that every thread is done
// with: those before the first piece still being read.  The kernel maps the
// pages of a file a block of up to 2 MB at a time, so that a fault in a piece
// may map pages of the pieces before it again: each release covers the last
// 2 MB released again, and the last one the whole file.  A thread does not
// start a piece too far ahead of the first one still being read, so that
// the pages mapped at any time stay few.
class Pages_Behind {
public:
    // piece_begin(c): where piece c of `pieces` begins; the last ends with
    // the file.
    template <class Piece_Begin>
    Pages_Behind(const Mapped_File& file, std::size_t pieces, const Piece_Begin& piece_begin)
        : file_(file), done_(pieces, 0), begin_(pieces + 1), ahead_(pieces_ahead()) {
        for (std::size_t c = 0; c < pieces; ++c) begin_[c] = piece_begin(c);
        begin_[pieces] = file.text().size();
    }
    ~Pages_Behind() { file_.release(begin_.front(), begin_.back()); }
    Pages_Behind(const Pages_Behind&) = delete;
    Pages_Behind& operator=(const Pages_Behind&) = delete;

    // Pages are given back this much at a time, and this much before them
    // again.
    static constexpr std::size_t every = std::size_t{512} << 10;
    static constexpr std::size_t again = std::size_t{2} << 20;

    // Waits until piece c is near enough to the first one not yet read.
    void wait_turn(std::size_t c);
    // Piece c is read.
    void done(std::size_t c);

private:
    static std::size_t pieces_ahead();

    const Mapped_File& file_;
    std::vector<char> done_;
    std::vector<std::size_t> begin_;
    std::size_t ahead_;
    std::size_t next_ = 0;
    std::size_t released_ = 0;  // pages before this were given back
    std::mutex mutex_;
    std::condition_variable turn_;
};

}  // namespace zept::zelmor
