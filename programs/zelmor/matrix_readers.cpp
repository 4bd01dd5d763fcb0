// Readers of design.m (the design matrix) and normal0.m (the inverse normal
// matrix), both in the matrix text that CRYSTALS punches.
#include "free_values.hpp"
#include "machine.hpp"
#include "zelmor.hpp"

#include "zept_io.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

constexpr std::string_view vc_marker = "VC{length(VC)+1} = [";

[[noreturn]] void normal_matrix_fault(const std::string& what) {
    io::fatal_io_error("normal0.m: " + what);
}

// The fields of 16 columns of a record, read as the edit descriptor G16.8
// reads them.
bool read_g16_8(std::string_view record, std::span<float> dst) {
    for (std::size_t c = 0; c < dst.size(); ++c)
        if (!read_fixed_real(record.substr(16 * c, 16), 8, dst[c])) return false;
    return true;
}

// The square n x n matrix in v transposed, a tile at a time.
void transpose_in_place(std::vector<float>& v, std::size_t n) {
    constexpr std::size_t tile = 32;
    for (std::size_t i0 = 0; i0 < n; i0 += tile)
        for (std::size_t j0 = i0; j0 < n; j0 += tile)
            for (std::size_t i = i0; i < std::min(n, i0 + tile); ++i)
                for (std::size_t j = std::max(j0, i + 1); j < std::min(n, j0 + tile); ++j)
                    std::swap(v[i * n + j], v[j * n + i]);
}

// A file held in memory through a read-only mapping.  The pages already
// read are given back as the reader moves on, so that a large file never
// weighs on the memory of the run.  A file that cannot be mapped is read
// whole instead.
class Mapped_File {
public:
    explicit Mapped_File(const std::string& name) {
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
    ~Mapped_File() {
        if (base_ != nullptr) ::munmap(const_cast<char*>(base_), size_);
        ::close(fd_);
    }
    Mapped_File(const Mapped_File&) = delete;
    Mapped_File& operator=(const Mapped_File&) = delete;

    std::string_view text() const { return base_ != nullptr ? std::string_view(base_, size_) : whole_; }

    // Gives back the pages of [from, to): they are read again from the file
    // should anything touch them later.
    void release(std::size_t from, std::size_t to) const {
        if (base_ == nullptr || from >= to) return;
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        from = from / page * page;
        to = std::min(size_, to);
        ::madvise(const_cast<char*>(base_) + from, to - from, MADV_DONTNEED);
    }

private:
    int fd_ = -1;
    const char* base_ = nullptr;
    std::size_t size_ = 0;
    std::string whole_;
};

// Where the rows of design.m lie when every read takes exactly one record,
// as CRYSTALS writes the file: record 0 is the heading, a reflection takes
// an ignored record and one record per read of five, a restraint one record
// per value and an ignored record.
struct Design_Layout {
    std::size_t npar = 0;
    std::size_t nref = 0;
    std::size_t nobs = 0;

    std::size_t reflection_records() const { return 1 + (npar + 4) / 5; }
    std::size_t restraint_records() const { return npar + 1; }
    // The record number of the first record of row i (1-based).
    std::size_t first_record(std::size_t i) const {
        if (i <= nref) return 1 + (i - 1) * reflection_records();
        return 1 + nref * reflection_records() + (i - 1 - nref) * restraint_records();
    }
    // The first row whose first record is record g or a later one.
    std::size_t row_from(std::size_t g) const {
        if (g <= 1) return 1;
        const std::size_t after_reflections = 1 + nref * reflection_records();
        if (g <= after_reflections) return 1 + (g - 1 + reflection_records() - 1) / reflection_records();
        return nref + 1 + (g - after_reflections + restraint_records() - 1) / restraint_records();
    }
};

// Reads row i when each of its reads takes exactly one record and holds
// plain values; false when it does not (the exact reader then reads it).
bool read_row_directly(const Design_Layout& layout, std::string_view text, std::size_t& pos, std::size_t i,
                       float* row) {
    std::string_view record;
    std::size_t next = 0;
    const std::size_t np = layout.npar;
    const Instruction_Set set = widest_instruction_set();
    if (i <= layout.nref) {
        if (!next_record(text, pos, record, next)) return false;
        pos = next;
        return read_within_records(text, pos, row, np, 5, set);
    }
    if (!read_within_records(text, pos, row, np, 1, set)) return false;
    if (!next_record(text, pos, record, next)) return false;
    pos = next;
    return true;
}

// The part of a stretch of the file that one thread reads: the rows that
// begin in it.
struct Part_Result {
    std::size_t first_row = 0;  // 0: no row begins in the part
    std::size_t end_row = 0;    // the row after the last one read
    std::size_t end_pos = 0;    // where that row begins
    std::size_t failed_row = 0; // a row the direct reading could not take, or 0
    std::size_t failed_pos = 0;
};

// The line feeds among n characters, a vector of W at a time: each lane
// counts up to 255 of them before the lanes are added up.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Bytes32 = unsigned char __attribute__((vector_size(32)));
using Bytes64 = unsigned char __attribute__((vector_size(64)));

template <class Bytes>
[[gnu::always_inline]] inline std::size_t count_line_feeds_by(const char* p, std::size_t n) {
    constexpr std::size_t W = sizeof(Bytes);
    std::size_t count = 0;
    std::size_t k = 0;
    while (n - k >= W) {
        Bytes lanes{};
        const std::size_t stop = k + std::min<std::size_t>(255, (n - k) / W) * W;
        for (; k < stop; k += W) {
            Bytes v;
            std::memcpy(&v, p + k, sizeof v);
            lanes -= reinterpret_cast<Bytes>(v == '\n');
        }
        for (std::size_t b = 0; b < W; ++b) count += lanes[b];
    }
    for (; k < n; ++k) count += p[k] == '\n';
    return count;
}

#if defined(__x86_64__)
[[gnu::target("avx512bw")]] std::size_t count_line_feeds_avx512(const char* p, std::size_t n) {
    return count_line_feeds_by<Bytes64>(p, n);
}
[[gnu::target("avx2")]] std::size_t count_line_feeds_avx2(const char* p, std::size_t n) {
    return count_line_feeds_by<Bytes32>(p, n);
}
#endif

// The line feeds among n characters, with the widest vectors the machine has.
std::size_t count_line_feeds(const char* p, std::size_t n) {
#if defined(__x86_64__)
    static const bool bw = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512bw") != 0;
    }();
    if (bw) return count_line_feeds_avx512(p, n);
    if (widest_instruction_set() != Instruction_Set::generic) return count_line_feeds_avx2(p, n);
#endif
    return count_line_feeds_by<Bytes16>(p, n);
}

// The rows that begin in [b, e), read directly, when row 1 begins at `pos`,
// `records_before` line feeds lie between pos and b and `record_at_b` says
// whether a record begins at b.  Nothing before b is looked at.
Part_Result read_part(const Design_Layout& layout, std::string_view text, std::size_t pos, std::size_t b,
                      std::size_t e, std::size_t records_before, bool record_at_b, Design_Matrix_Type& A) {
    Part_Result r;
    std::size_t at = pos;
    std::size_t row = 1;
    if (b > pos) {
        // The first record that begins in the part, and the first row after it.
        std::size_t record = layout.first_record(1) + records_before;
        at = b;
        if (!record_at_b) {
            const void* nl = std::memchr(text.data() + b, '\n', e - b);
            if (nl == nullptr) return r;
            at = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
            ++record;
        }
        row = layout.row_from(record);
        std::string_view skipped;
        for (std::size_t k = record; k < layout.first_record(row) && at < e; ++k)
            if (!next_record(text, at, skipped, at)) return r;
        if (at >= e) return r;
    }
    r.first_row = row;
    for (; row <= layout.nobs && at < e; ++row) {
        const std::size_t start = at;
        if (!read_row_directly(layout, text, at, row, A.row(row))) {
            r.failed_row = row;
            r.failed_pos = start;
            break;
        }
    }
    r.end_row = row;
    r.end_pos = at;
    return r;
}

// Gives back the pages of the pieces of a file that every thread is done
// with: those before the first piece still being read.  The kernel maps the
// pages of a file a block of up to 2 MB at a time, so that a fault in a piece
// may map pages of the pieces before it again: each release covers the last
// 2 MB released again, and the last one the whole file.  A thread does not
// start a piece too far ahead of the first one still being read, so that
// the pages mapped at any time stay few.
class Pages_Behind {
public:
    template <class Piece_Begin>
    Pages_Behind(const Mapped_File& file, std::size_t pieces, const Piece_Begin& piece_begin)
        : file_(file), done_(pieces, 0), begin_(pieces + 1),
          ahead_(4 + static_cast<std::size_t>(thread_count())) {
        for (std::size_t c = 0; c < pieces; ++c) begin_[c] = piece_begin(c);
        begin_[pieces] = file.text().size();
    }
    ~Pages_Behind() { file_.release(begin_.front(), begin_.back()); }
    Pages_Behind(const Pages_Behind&) = delete;
    Pages_Behind& operator=(const Pages_Behind&) = delete;

    // Waits until piece c is near enough to the first one not yet read.
    void wait_turn(std::size_t c) {
        std::unique_lock<std::mutex> lock(mutex_);
        turn_.wait(lock, [&] { return c < next_ + ahead_; });
    }

    void done(std::size_t c) {
        constexpr std::size_t again = std::size_t{2} << 20;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_[c] = 1;
            std::size_t w = next_;
            while (w < done_.size() && done_[w] != 0) ++w;
            if (w == next_) return;
            next_ = w;
            // Half a megabyte at a time, so that the mappings change seldom.
            if (begin_[w] - released_ >= (std::size_t{512} << 10)) {
                const std::size_t from = std::max(begin_.front(), released_ > again ? released_ - again : 0);
                released_ = begin_[w];
                file_.release(from, released_);
            }
        }
        turn_.notify_all();
    }

private:
    const Mapped_File& file_;
    std::vector<char> done_;
    std::vector<std::size_t> begin_;
    std::size_t ahead_;
    std::size_t next_ = 0;
    std::size_t released_ = 0;  // pages before this were given back
    std::mutex mutex_;
    std::condition_variable turn_;
};

// Reads the rows, from the record at `pos` on, for as long as every read
// takes exactly one record.  The file is cut into pieces that the threads
// take one at a time: the line feeds of every piece are counted first, which
// tells where each row would begin, and then each piece reads the rows that
// begin in it.  Returns the first row that was not read (nobs + 1 when all
// were) and sets pos to where it begins.
std::size_t read_rows_directly(const Design_Layout& layout, Mapped_File& file, std::size_t& pos,
                               Design_Matrix_Type& A) {
    constexpr std::size_t piece = std::size_t{128} << 10;
    const std::string_view text = file.text();
    const std::size_t begin = pos;
    if (layout.nobs == 0 || begin >= text.size()) return 1;
    // Pieces end at multiples of their size, so that they cover whole pages.
    const std::size_t first_piece = begin / piece;
    const std::size_t pieces = (text.size() - 1) / piece + 1 - first_piece;
    auto piece_begin = [&](std::size_t c) { return std::max(begin, (first_piece + c) * piece); };
    auto piece_end = [&](std::size_t c) { return std::min(text.size(), (first_piece + c + 1) * piece); };

    // Each piece counts its line feeds, takes the count of those before it
    // from the piece before (which started earlier and counts far faster than
    // it reads), passes on its own and then reads its rows.  With the count
    // goes whether the piece ends a record.
    constexpr std::uint64_t not_yet = ~std::uint64_t{0};
    std::vector<std::atomic<std::uint64_t>> feeds_before(pieces + 1);
    for (auto& f : feeds_before) f.store(not_yet, std::memory_order_relaxed);
    feeds_before[0].store(1, std::memory_order_release);
    std::vector<Part_Result> results(pieces);
    {
        Pages_Behind behind(file, pieces, piece_begin);
        for_row_ranges(pieces, 1, [&](std::size_t c, std::size_t) {
            behind.wait_turn(c);
            const std::size_t b = piece_begin(c);
            const std::size_t e = piece_end(c);
            const std::uint64_t own = count_line_feeds(text.data() + b, e - b);
            const bool ends_record = text[e - 1] == '\n';
            feeds_before[c].wait(not_yet, std::memory_order_acquire);
            const std::uint64_t before = feeds_before[c].load(std::memory_order_acquire);
            feeds_before[c + 1].store((((before >> 1) + own) << 1) | (ends_record ? 1 : 0), std::memory_order_release);
            feeds_before[c + 1].notify_all();
            results[c] = read_part(layout, text, begin, b, e, before >> 1, (before & 1) != 0, A);
            behind.done(c);
        });
    }

    std::size_t row = 1;
    std::size_t failed = 0;
    std::size_t last_read = 0;
    for (const Part_Result& r : results) {
        if (r.first_row == 0) continue;
        last_read = std::max(last_read, r.end_row - 1);
        if (failed != 0) continue;
        if (r.first_row != row) {
            // The pieces do not join up: the exact reader goes on from here.
            failed = row;
        } else if (r.failed_row != 0) {
            failed = r.failed_row;
            pos = r.failed_pos;
        } else {
            row = r.end_row;
            pos = r.end_pos;
        }
    }
    if (failed == 0) return row;
    // Rows read ahead of the failure may have been read out of step: they
    // start again from zero, as the exact reader expects them.
    std::fill(A.row(failed), A.row(std::max(last_read, failed) + 1), 0.0F);
    return failed;
}

}  // namespace

void read_design_dot_m(int npar, int nref, int nrestr, Design_Matrix_Type& A) {
    Design_Layout layout;
    layout.npar = count_of(npar);
    layout.nref = count_of(nref);
    layout.nobs = layout.nref + count_of(nrestr);
    Mapped_File file("design.m");
    Free_Value_Reader in;
    in.text = file.text();
    in.file = "design.m";
    in.skip_record();
    // The rows that CRYSTALS' layout fits are read directly, in parallel;
    // from the first row that it does not fit, the exact reader goes on.
    std::size_t row = read_rows_directly(layout, file, in.pos, A);
    in.records_read = layout.first_record(row);
    const std::size_t np = layout.npar;
    std::size_t released = in.pos;
    auto release_read_pages = [&] {
        if (in.pos - released < (std::size_t{4} << 20)) return;
        file.release(released, in.pos);
        released = in.pos;
    };
    // A reflection: an ignored record, then its derivatives five to a read.
    for (std::size_t i = row; i <= layout.nref; ++i) {
        in.skip_record();
        float* r = A.row(i);
        std::size_t k = 0;
        for (; k + 5 <= np; k += 5) in.read(r + k, 5);
        if (k < np) in.read(r + k, np - k);
        release_read_pages();
    }
    // A restraint: one derivative per read, then an ignored record.
    for (std::size_t i = std::max(row, layout.nref + 1); i <= layout.nobs; ++i) {
        float* r = A.row(i);
        for (std::size_t k = 0; k < np; ++k) in.read(r + k, 1);
        in.skip_record();
        release_read_pages();
    }
}

void read_inm(int npar, Normal_Matrix_Type& M) {
    // The rows are laid out five values first, then six to a record; fewer
    // than five parameters do not fit that layout.
    if (npar < 5)
        normal_matrix_fault("a matrix of " + std::to_string(npar) +
                            " parameters cannot be read: the layout needs at least 5");
    const int rem = (npar - 5) % 6;
    const int nfull = (npar - 5 - rem) / 6;

    io::open_file(normal_unit, "normal0.m", io::Access::read);
    std::string record;
    for (;;) {
        if (io::try_read_record(normal_unit, record) != io::iostat_ok)
            normal_matrix_fault("no record begins with \"" + std::string(vc_marker) + "\"");
        if (record.compare(0, vc_marker.size(), vc_marker) == 0) break;
    }

    auto next_record = [&](int row) {
        if (io::try_read_record(normal_unit, record) != io::iostat_ok)
            normal_matrix_fault("end of file in row " + std::to_string(row) + " of the matrix");
    };
    // A record read with "(5G16.8)" or "(6G16.8)".
    auto read_values = [&](int row, std::span<float> dst) {
        next_record(row);
        if (!read_g16_8(padded(record, 129), dst))
            normal_matrix_fault("bad value in row " + std::to_string(row) + " of the matrix");
    };

    // Each row is read into consecutive elements, as if M held rows, and M
    // is transposed at the end: storing a row straight into its column
    // layout would touch a new cache line for every value.
    const auto n = static_cast<std::size_t>(npar);
    for (int i = 1; i <= npar; ++i) {
        const std::span<float> r(M.v.data() + static_cast<std::size_t>(i - 1) * n, n);
        read_values(i, r.first(5));
        for (int b = 0; b < nfull; ++b) read_values(i, r.subspan(5 + 6 * static_cast<std::size_t>(b), 6));
        if (rem != 0) {
            next_record(i);
            std::string text = padded(record, 132);
            // The row ends with ";", the last one with "];".
            for (int drop = i == npar ? 2 : 1; drop > 0; --drop) text.resize(len_trim(text) > 0 ? len_trim(text) - 1 : 0);
            if (io::read_text_free(text, r.last(static_cast<std::size_t>(rem))) != io::iostat_ok)
                normal_matrix_fault("row " + std::to_string(i) + " of the matrix is short of its last " +
                                    std::to_string(rem) + " value(s)");
        }
    }
    io::close_unit(normal_unit);
    transpose_in_place(M.v, n);
}

}  // namespace zept::zelmor
