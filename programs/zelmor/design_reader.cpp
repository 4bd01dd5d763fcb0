// The reader of design.m, the design matrix in the matrix text that CRYSTALS
// punches.  The rows that CRYSTALS' layout fits (every read one record of
// plain numbers) are read directly, a piece of the file per thread; from
// the first row that the layout does not fit, the exact reader goes on.
#include "free_values.hpp"
#include "machine.hpp"
#include "mapped_file.hpp"
#include "zelmor.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace zept::zelmor {
namespace {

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
        // A file longer than the counts say: no row of the matrix begins here.
        if (row > layout.nobs) return r;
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

// read_rows_directly on one thread: the rows in turn, each from where the
// one before ended, so that no line feeds need counting first.  The pages
// read are given back as Pages_Behind gives them back.
std::size_t read_rows_in_turn(const Design_Layout& layout, Mapped_File& file, std::size_t& pos,
                              Design_Matrix_Type& A) {
    const std::size_t begin = pos;
    std::size_t released = pos;
    auto release = [&] {
        file.release(std::max(begin, released > Pages_Behind::again ? released - Pages_Behind::again : 0), pos);
        released = pos;
    };
    for (std::size_t row = 1; row <= layout.nobs; ++row) {
        const std::size_t start = pos;
        if (!read_row_directly(layout, file.text(), pos, row, A.row(row))) {
            // The exact reader reads the row again from zero.
            std::fill(A.row(row), A.row(row + 1), 0.0F);
            pos = start;
            release();
            return row;
        }
        if (pos - released >= Pages_Behind::every) release();
    }
    release();
    return layout.nobs + 1;
}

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
    if (thread_count() == 1) return read_rows_in_turn(layout, file, pos, A);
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

// The rows of a whole design.m (one that ends with "];") by the comments
// CRYSTALS writes with them (" %  h  k  l" before a reflection's row,
// " % restraint n" after a restraint's), when they disagree with the counts
// the run was given: a failed read is then that disagreement, and no fault
// of the file.  Empty when they agree, or the file is cut short or has no
// such comments.
std::string rows_disagree(std::string_view text, std::size_t nref, std::size_t nrestr) {
    std::size_t reflections = 0, restraints = 0;
    bool closed = false;
    std::string_view record;
    for (std::size_t pos = 0, next = 0; next_record(text, pos, record, next); pos = next) {
        const std::size_t first = record.find_first_not_of(' ');
        if (first == std::string_view::npos) continue;
        closed = record.substr(first, 2) == "];";
        if (record[first] != '%') continue;
        if (record.find("restraint", first) != std::string_view::npos) ++restraints;
        else ++reflections;
    }
    if (!closed || reflections + restraints == 0 || (reflections == nref && restraints == nrestr)) return {};
    return "the numbers of reflections and restraints (" + std::to_string(nref) + " and " + std::to_string(nrestr) +
           ", from publish.cif or the answers) disagree with the rows of design.m (" + std::to_string(reflections) +
           " and " + std::to_string(restraints) + ")";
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
    // A count of reflections from publish.cif that design.m does not hold
    // reads its rows out of step until a read fails.
    in.explain = [&] { return rows_disagree(in.text, layout.nref, layout.nobs - layout.nref); };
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

}  // namespace zept::zelmor
