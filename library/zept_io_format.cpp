// Record formats: parsing a format text once into a flat program of items,
// and running that program to write or read records.
#include "zept_io.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace zept::io {
namespace {

// Deepest nesting of parenthesised groups inside the outer parentheses.
constexpr int max_group_depth = 32;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Recursive-descent parser over the format text.  Blanks outside quoted
// texts are insignificant, as in Fortran formats.
struct Parser {
    std::string_view s;
    std::size_t i = 0;
    std::vector<FormatItem>& items;
    std::string error;

    char peek() {
        while (i < s.size() && s[i] == ' ') ++i;
        return i < s.size() ? ascii_upper(s[i]) : '\0';
    }
    bool fail(const std::string& what) {
        if (error.empty()) error = what + " at column " + std::to_string(i + 1);
        return false;
    }
    // An unsigned number, blanks allowed between its digits; -1 when absent.
    int number(int limit) {
        if (!is_digit(peek())) return -1;
        long v = 0;
        while (is_digit(peek())) {
            v = v * 10 + (s[i++] - '0');
            if (v > limit) v = limit + 1L;
        }
        return static_cast<int>(v);
    }
    bool positive(int v, int limit, const char* what) {
        if (v < 1) return fail(std::string("expected a positive ") + what);
        if (v > limit) return fail(std::string(what) + " too large");
        return true;
    }

    bool quoted(int repeat) {
        const char q = s[i++];
        FormatItem it;
        it.code = 'Q';
        it.repeat = repeat;
        for (;;) {
            if (i >= s.size()) return fail("quoted text without its closing quote");
            if (s[i] == q) {
                if (i + 1 < s.size() && s[i + 1] == q) {
                    it.literal.push_back(q);
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            it.literal.push_back(s[i++]);
        }
        items.push_back(std::move(it));
        return true;
    }

    // One item: a group, a quoted text or an edit descriptor, with its count.
    bool item(int depth) {
        const int count = number(max_format_count);
        if (count == 0) return fail("a count must be positive");
        if (count > max_format_count) return fail("count too large");
        const int repeat = count < 0 ? 1 : count;
        const char c = peek();
        if (c == '(') return group(repeat, depth + 1);
        if (c == '\'' || c == '"') return quoted(repeat);
        if (c == '\0') return fail("unexpected end of the format");
        ++i;
        FormatItem it;
        it.code = c;
        it.repeat = repeat;
        switch (c) {
        case 'I':
            if (!positive(it.w = number(max_field_width), max_field_width, "width")) return false;
            break;
        case 'F':
        case 'G':
            if (!positive(it.w = number(max_field_width), max_field_width, "width")) return false;
            if (peek() != '.') return fail("expected the number of decimals");
            ++i;
            it.d = number(max_field_width);
            if (it.d < 0) return fail("expected the number of decimals");
            if (it.d > max_field_width) return fail("too many decimals");
            // G rounds to d significant digits: at least one.
            if (c == 'G' && it.d == 0) return fail("G needs at least one significant digit");
            break;
        case 'A':
            it.w = number(max_field_width);
            if (it.w < 0) it.w = 0;
            else if (!positive(it.w, max_field_width, "width")) return false;
            break;
        case 'T':
            if (count >= 0) return fail("no count before T");
            if (peek() == 'R') {
                ++i;
                it.code = 'R';
            }
            if (!positive(it.w = number(max_format_count), max_format_count, "column")) return false;
            break;
        case 'X':
            // nX: the count in front is the number of columns (X alone is one).
            it.w = repeat;
            it.repeat = 1;
            break;
        case '/':
            break;
        default:
            --i;
            return fail(std::string("unknown edit descriptor '") + s[i] + "'");
        }
        items.push_back(std::move(it));
        return true;
    }

    // The items of a group up to its closing bracket; the opening one is at i.
    bool group(int repeat, int depth) {
        if (depth > max_group_depth) return fail("groups nested too deeply");
        ++i;  // '('
        const std::size_t open = items.size();
        if (depth > 0) {
            FormatItem it;
            it.code = '(';
            it.repeat = repeat;
            items.push_back(std::move(it));
        }
        bool first = true;
        while (peek() != ')') {
            if (!first) {
                // A comma separates items; it may be left out after a quoted
                // text and around a slash.
                const char prev = items.empty() ? '\0' : items.back().code;
                if (peek() == ',') {
                    ++i;
                } else if (prev != 'Q' && prev != '/' && peek() != '/') {
                    return peek() == '\0' ? fail("missing closing bracket") : fail("expected a comma");
                }
            }
            if (peek() == ')' || peek() == ',') return fail("empty item");
            if (!item(depth)) return false;
            first = false;
        }
        ++i;  // ')'
        if (depth > 0) {
            FormatItem it;
            it.code = ')';
            it.match = static_cast<int>(open);
            items[open].match = static_cast<int>(items.size());
            items.push_back(std::move(it));
        }
        return true;
    }

    bool parse() {
        if (peek() != '(') return fail("a format starts with '('");
        if (!group(1, 0)) return false;
        if (peek() != '\0') return fail("text after the closing bracket");
        return true;
    }
};

// ---------------------------------------------------------------------------
// Running a format.  The driver walks the item program and calls the handler
// for each data item that has a value, each positioning item, each quoted
// text and each record end; a handler's non-zero status stops the run.
//
// Output stops at the first data item without a value (items before it are
// still done); when values remain at the end of the format the record ends
// and the format resumes at its reversion point.  A pass over the format that
// uses no value while values remain would never end: that is an error.

template <class Handler>
int run_format(const Format& f, std::size_t nvalues, Handler& h) {
    if (!f.ok()) fatal_io_error("invalid format " + f.text + ": " + f.error);
    const FormatItem* items = f.items.data();
    const std::size_t nitems = f.items.size();
    int left[max_group_depth + 1];  // repeats left of the open groups
    int depth = 0;
    std::size_t next = 0;  // next value
    bool used = false;     // a value was used in this pass
    std::size_t k = 0;
    for (;;) {
        if (k == nitems) {
            if (next == nvalues) return iostat_ok;
            if (!used) fatal_io_error("format " + f.text + " has no edit descriptor for the values left");
            if (const int st = h.end_record()) return st;
            k = f.reversion;
            depth = 0;
            used = false;
            continue;
        }
        const FormatItem& it = items[k];
        switch (it.code) {
        case '(':
            left[depth++] = it.repeat;
            break;
        case ')':
            if (--left[depth - 1] > 0) {
                k = static_cast<std::size_t>(it.match) + 1;
                continue;
            }
            --depth;
            break;
        case 'I':
        case 'F':
        case 'G':
        case 'A':
            for (int r = 0; r < it.repeat; ++r) {
                if (next == nvalues) return iostat_ok;
                if (const int st = h.data(it, next++)) return st;
            }
            used = true;
            break;
        case '/':
            for (int r = 0; r < it.repeat; ++r)
                if (const int st = h.end_record()) return st;
            break;
        case 'Q':
            for (int r = 0; r < it.repeat; ++r) h.literal(it.literal);
            break;
        case 'T':
            h.column(static_cast<std::size_t>(it.w) - 1);
            break;
        default:  // 'R', 'X'
            h.skip(static_cast<std::size_t>(it.w));
            break;
        }
        ++k;
    }
}

const char* kind_name(Kind k) {
    switch (k) {
    case Kind::integer: return "an integer";
    case Kind::real: return "a real";
    case Kind::dreal: return "a double-precision real";
    default: return "a text";
    }
}

[[noreturn]] void wrong_kind(const Format& f, const FormatItem& it, Kind k) {
    fatal_io_error("format " + f.text + ": edit descriptor " + std::string(1, it.code) + " cannot take " +
                   kind_name(k));
}

// Writes into the records appended to `out`.  Columns are 0-based positions
// in the current record; a record holds what was written, so positioning
// alone never lengthens it.
struct Writer {
    const Format& f;
    std::span<const OutValue> v;
    std::string& out;
    std::string_view eol;
    std::size_t start;     // first character of the current record in out
    std::size_t pos = 0;   // current column

    // The w characters at the current column, blanks filled in between.
    char* place(std::size_t w) {
        const std::size_t at = start + pos;
        if (at + w > out.size()) {
            if (at > out.size()) out.append(at - out.size(), ' ');
            out.resize(at + w);
        }
        pos += w;
        return out.data() + at;
    }

    int data(const FormatItem& it, std::size_t n) {
        const OutValue& x = v[n];
        if (it.code == 'A') {
            if (x.kind != Kind::text) wrong_kind(f, it, x.kind);
            const std::size_t len = x.s.size();
            if (it.w == 0) {
                std::memcpy(place(len), x.s.data(), len);
                return iostat_ok;
            }
            const auto w = static_cast<std::size_t>(it.w);
            char* p = place(w);
            if (len >= w) {
                std::memcpy(p, x.s.data(), w);
            } else {
                std::memset(p, ' ', w - len);
                std::memcpy(p + (w - len), x.s.data(), len);
            }
            return iostat_ok;
        }
        char* p = place(static_cast<std::size_t>(it.w));
        if (it.code == 'I') {
            if (x.kind != Kind::integer) wrong_kind(f, it, x.kind);
            detail::edit_i(p, it.w, x.i);
            return iostat_ok;
        }
        const bool g = it.code == 'G';
        if (x.kind == Kind::real)
            g ? detail::edit_g(p, it.w, it.d, x.f) : detail::edit_f(p, it.w, it.d, x.f);
        else if (x.kind == Kind::dreal)
            g ? detail::edit_g(p, it.w, it.d, x.d) : detail::edit_f(p, it.w, it.d, x.d);
        else
            wrong_kind(f, it, x.kind);
        return iostat_ok;
    }
    int end_record() {
        out.append(eol);
        start = out.size();
        pos = 0;
        return iostat_ok;
    }
    void literal(const std::string& s) { std::memcpy(place(s.size()), s.data(), s.size()); }
    void column(std::size_t c) { pos = c; }
    void skip(std::size_t n) { pos += n; }
};

// Reads fields from the current record; columns past its end read as blanks.
struct Reader {
    const Format& f;
    std::span<const InValue> v;
    RecordSource src;
    std::string rec;
    std::size_t pos = 0;

    // The part of the next w columns that the record holds.
    std::string_view field(std::size_t w) {
        std::string_view r;
        if (pos < rec.size()) r = std::string_view(rec).substr(pos, w);
        pos += w;
        return r;
    }

    int data(const FormatItem& it, std::size_t n) {
        const InValue& x = v[n];
        if (it.code == 'A') {
            if (x.kind != Kind::text) wrong_kind(f, it, x.kind);
            const std::size_t len = x.len;
            auto* p = static_cast<char*>(x.p);
            const std::size_t w = it.w == 0 ? len : static_cast<std::size_t>(it.w);
            const std::string_view got = field(w);
            // The rightmost len columns when the field is wider than the
            // variable; the field padded with blanks when it is narrower.
            const std::size_t skip = w > len ? w - len : 0;
            std::memset(p, ' ', len);
            for (std::size_t c = skip; c < w; ++c)
                if (c < got.size()) p[c - skip] = got[c];
            return iostat_ok;
        }
        const std::string_view s = field(static_cast<std::size_t>(it.w));
        if (it.code == 'I') {
            if (x.kind != Kind::integer) wrong_kind(f, it, x.kind);
            return detail::parse_int_field(s, *static_cast<std::int32_t*>(x.p));
        }
        if (x.kind == Kind::real) return detail::parse_real_field(s, it.d, *static_cast<float*>(x.p));
        if (x.kind == Kind::dreal) return detail::parse_real_field(s, it.d, *static_cast<double*>(x.p));
        wrong_kind(f, it, x.kind);
    }
    int end_record() {
        pos = 0;
        return src.next(src.ctx, rec);
    }
    // A quoted text in an input format stands for as many columns.
    void literal(const std::string& s) { pos += s.size(); }
    void column(std::size_t c) { pos = c; }
    void skip(std::size_t n) { pos += n; }
};

// What one pass over items [from, to) runs: the items, each repeat counted,
// and the columns it may span (every width, skip, column and quoted text
// added up).  Both stop growing past their limits.
struct Pass_Size {
    long items = 0;
    long columns = 0;
    void add(long n_items, long n_columns, long times) {
        items = std::min(items + std::min(n_items, max_pass_items + 1) * times, max_pass_items + 1);
        columns = std::min(columns + std::min(n_columns, max_pass_columns + 1) * times, max_pass_columns + 1);
    }
};

Pass_Size pass_size(const std::vector<FormatItem>& items, std::size_t from, std::size_t to) {
    Pass_Size size;
    for (std::size_t k = from; k < to; ++k) {
        const FormatItem& it = items[k];
        if (it.code == '(') {
            const auto close = static_cast<std::size_t>(it.match);
            const Pass_Size group = pass_size(items, k + 1, close);
            size.add(group.items + 2, group.columns, it.repeat);  // with its brackets
            k = close;
        } else {
            const long width = it.code == 'Q' ? static_cast<long>(it.literal.size()) : it.w;
            size.add(1, width, it.repeat);
        }
    }
    return size;
}

}  // namespace

Format::Format(std::string_view t) : text(t) {
    Parser p{t, 0, items, {}};
    if (!p.parse()) {
        error = p.error;
        items.clear();
        return;
    }
    const Pass_Size size = pass_size(items, 0, items.size());
    if (size.items > max_pass_items || size.columns > max_pass_columns) {
        error = size.items > max_pass_items ? "one pass over the format runs more than " +
                                                  std::to_string(max_pass_items) + " items"
                                            : "one pass over the format spans more than " +
                                                  std::to_string(max_pass_columns) + " columns";
        items.clear();
        return;
    }
    // The format resumes at its last top-level group, or at its start.
    int depth = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].code == '(') {
            if (depth == 0) reversion = k;
            ++depth;
        } else if (items[k].code == ')') {
            --depth;
        }
    }
}

void format_write(const Format& f, std::span<const OutValue> v, std::string& out, std::string_view eol) {
    Writer w{f, v, out, eol, out.size()};
    run_format(f, v.size(), w);
    out.append(eol);
}

int format_read(const Format& f, std::span<const InValue> v, RecordSource src) {
    Reader r{f, v, src, {}};
    if (const int st = src.next(src.ctx, r.rec)) return st;
    return run_format(f, v.size(), r);
}

}  // namespace zept::io
