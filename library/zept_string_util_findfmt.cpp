// The free-format line checker: fits the blank-separated fields of a line to
// a pattern and builds the fixed-column record format that reads them.
#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace zept::string_utilities {

int ierr_fmt = 0;
int line_nb = 0;
Message_Lines_Type mess_findfmt;

const std::array<Text<48>, 15> message = {
    "FindFMT: error reading the data line, status:",     // -2
    "FindFMT: End of file !",                            // -1
    "FindFMT: no error",                                 // 0
    "FindFMT: empty format descriptor (0 field) !",      // 1
    "FindFMT: data string, read error !",                // 2
    "FindFMT: integer field found real !",               // 3
    "FindFMT: begged dot, sign or 'e' character !",      // 4
    "FindFMT: invalid character in an integer field !",  // 5
    "FindFMT: invalid field in format descriptor !",     // 6
    "FindFMT: invalid character in a numeric field !",   // 7
    "FindFMT: 0 character in current field !",           // 8
    "FindFMT: format string length exceeded !",          // 9
    "FindFMT: separator missing !",                      // 10
    "FindFMT: incomplete E or D format !",               // 11
    "FindFMT: incomplete number !",                      // 12
};

namespace {

constexpr int code_integer = -1;
constexpr int code_real = -2;
// A text field of at most w characters has the code 48 + w.
constexpr int text_base = 48;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The texts joined (a plain sum of strings trips a false warning of the
// compiler's restrict checks).
std::string join(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s.append(p);
    return s;
}

std::string_view entry(int code) { return message[static_cast<std::size_t>(code + 2)].trimmed(); }

// Appends a diagnostic line.  The store keeps five: when it is full the
// oldest line gives way, so that the newest report is always there.
void add_line(std::string_view text) {
    auto& m = mess_findfmt;
    if (m.nlines >= static_cast<int>(m.line.size())) {
        for (std::size_t k = 1; k < m.line.size(); ++k) m.line[k - 1] = m.line[k];
        m.nlines = static_cast<int>(m.line.size()) - 1;
    }
    m.line[static_cast<std::size_t>(m.nlines)] = text;
    ++m.nlines;
}

void failure_report(std::string_view aline, int ipos) {
    findfmt_err(aline, ipos);
    static const io::Format check("(a,i6,a)");
    add_line(io::format_line(check, std::string_view(" => Please check your input file at line: "), line_nb,
                             std::string_view(" !")));
}

}  // namespace

void init_findfmt(std::optional<int> nline) {
    line_nb = nline.value_or(0);
    mess_findfmt.nlines = 0;
    for (auto& l : mess_findfmt.line) l.clear();
}

void inc_linenum(int n_inc) { line_nb += n_inc; }

void findfmt(int lun, TextRef aline, std::string_view fmtfields, TextRef fmtstring, std::optional<int> idebug) {
    // A format text shorter than "()" has no room for any item: code 9.
    fmtstring = "()";
    int ifmt = 1;
    ierr_fmt = 0;
    int ipos = 0;
    int ifld_pos = 0;
    const int lenfmt = static_cast<int>(len_trim(fmtfields));
    ++line_nb;

    if (lenfmt == 0) {
        ierr_fmt = 1;
        failure_report(aline, 0);
        return;
    }
    const std::string pattern = u_case(fmtfields);

    int lenline = 0;
    if (lun < 1) {
        lenline = static_cast<int>(len_trim(aline.view()));
    } else {
        std::string record;
        for (;;) {
            const int status = io::try_read_record(lun, record);
            if (status == io::iostat_end) {
                ierr_fmt = -1;
                static const io::Format eof("(a,i4)");
                add_line(io::format_line(eof, std::string_view(" => Non FATAL End of file !,  logical unit: "), lun));
                return;
            }
            if (status != io::iostat_ok) {
                ierr_fmt = -100 - status;
                failure_report(aline, 0);
                return;
            }
            aline = record;
            lenline = static_cast<int>(len_trim(aline.view()));
            if (idebug && *idebug > 0) io::write_record(*idebug, aline.view().substr(0, static_cast<std::size_t>(lenline)));
            if (lenline > 0 && aline[0] != '!' && aline[0] != '#') break;
            ++line_nb;
        }
    }

    int code = 0;
    int nwidth = 0;
    bool letters_left = true;
    do {
        nwidth = 0;
        sgetftmfield(code, pattern, ifld_pos, lenfmt);
        if (ierr_fmt != 0) return failure_report(aline, ipos);
        if (code == 0) {
            letters_left = false;  // the rest of the line is ignored
            break;
        }
        if (code > 0) treatmcharfield(code, aline, lenline, ipos, nwidth);
        else treatnumerfield(code, aline, lenline, ipos, nwidth);
        if (ierr_fmt != 0) return failure_report(aline, ipos);
        if (code < 0 && nwidth == 0) {
            ierr_fmt = 8;
            return;
        }
        buildfmt(code, nwidth, ifmt, fmtstring);
        if (ierr_fmt != 0) return failure_report(aline, ipos);
    } while (ipos < lenline);

    // Fields missing at the end of the line read as blanks.
    while (letters_left) {
        sgetftmfield(code, pattern, ifld_pos, lenfmt);
        if (ierr_fmt != 0) return failure_report(aline, ipos);
        if (code == 0) break;
        nwidth = 1;
        buildfmt(code, nwidth, ifmt, fmtstring);
        if (ierr_fmt != 0) return failure_report(aline, ipos);
    }
    fmtstring[static_cast<std::size_t>(ifmt) - 1] = ')';
}

void sgetftmfield(int& code, std::string_view fmtfields, int& ifld_pos, int lenfmt) {
    ++ifld_pos;
    code = 0;
    if (ifld_pos > lenfmt || static_cast<std::size_t>(ifld_pos) > fmtfields.size()) return;
    const char c = u_case(fmtfields.substr(static_cast<std::size_t>(ifld_pos) - 1, 1))[0];
    if (c == 'I') code = code_integer;
    else if (c == 'F') code = code_real;
    else if (c >= '1' && c <= '9') code = c;           // 48 + the digit
    else if (c >= 'A' && c <= 'E') code = 58 + (c - 'A');
    else ierr_fmt = 6;
}

void treatnumerfield(int code, TextRef aline, int lenline, int& ipos, int& nwidth) {
    ierr_fmt = 0;
    nwidth = 0;
    const int p0 = ipos;
    const int end = std::min(lenline, static_cast<int>(aline.size()));
    const auto at = [&](int pos) { return aline[static_cast<std::size_t>(pos) - 1]; };  // 1-based
    // A rejected character counts as read: the diagnostic marks it.
    const auto reject = [&](int err) {
        ierr_fmt = err;
        ++ipos;
    };
    const auto consume = [&] {
        ++ipos;
        ++nwidth;
    };

    // Leading blanks and signs.
    bool sign = false;
    char prev = 0;
    for (;;) {
        if (ipos + 1 > end) return;
        const int pos = ipos + 1;
        const char c = at(pos);
        if (c == blank) {
            if (sign) return reject(12);
            consume();
        } else if (is_sign(c)) {
            sign = true;
            consume();
        } else if (c == '\t') {
            if (pos == p0 + 1 && pos != 1) {
                aline[static_cast<std::size_t>(pos) - 1] = blank;
                consume();
            } else {
                if (sign) reject(12);
                return;
            }
        } else {
            if (p0 > 1 && pos == p0 + 1) return reject(10);
            if (c == '.') {
                if (code == code_integer) return reject(3);
            } else if (is_exponent(c)) {
                return reject(code == code_real ? 11 : 5);
            } else if (!is_digit(c)) {
                return reject(7);
            }
            consume();
            prev = c;
            break;
        }
    }

    // The number itself, each character judged against the one before.
    bool dot = prev == '.';
    for (;;) {
        if (ipos + 1 > end) return;
        const char c = at(ipos + 1);
        if (c == '.') {
            if (dot) return reject(4);
            if (code == code_integer) return reject(3);
            dot = true;
        } else if (c == blank || c == '\t') {
            if (is_sign(prev)) reject(12);
            return;
        } else if (is_sign(c)) {
            if (is_sign(prev)) return reject(4);
            // Anywhere but after an exponent letter a sign begins the next field.
            if (!(is_exponent(prev) && code == code_real)) return;
        } else if (is_exponent(c)) {
            if (is_sign(prev)) return reject(11);
            if (c == prev) return reject(4);
        } else if (!is_digit(c)) {
            return reject(7);
        }
        consume();
        prev = c;
    }
}

void treatmcharfield(int& code, std::string_view aline, int lenline, int& ipos, int& nblanks) {
    nblanks = 0;
    ierr_fmt = 0;
    const int end = std::min(lenline, static_cast<int>(aline.size()));
    const auto at = [&](int pos) { return aline[static_cast<std::size_t>(pos) - 1]; };  // 1-based
    // A rejected character counts as read: the diagnostic marks it.
    const auto reject = [&](int err) {
        ierr_fmt = err;
        ++ipos;
    };
    if (ipos >= end) return;  // present, with its full width
    if (ipos > 1) {
        const char c = at(ipos + 1);
        if (c != blank && c != '\t') return reject(10);
        ++ipos;
        ++nblanks;
    }
    while (ipos < end && at(ipos + 1) == blank) {
        ++ipos;
        ++nblanks;
    }
    if (ipos >= end) return;
    const int w = code - text_base;
    int taken = 0;
    while (taken < w && ipos < end && at(ipos + 1) != blank && at(ipos + 1) != '\t') {
        ++ipos;
        ++taken;
    }
    if (taken == 0) return reject(8);
    code = text_base + taken;
}

void buildfmt(int code, int& nwidth, int& ifmt, TextRef fmtstring) {
    // Numbers are written in as many digits as they have: widths beyond 999
    // and skips beyond 99 columns stay exact, and the record formatter judges
    // whether it can read them.
    std::string item;
    if (code == code_integer) {
        item = join({"i", std::to_string(nwidth)});
    } else if (code == code_real) {
        item = join({"f", std::to_string(nwidth), ".0"});
    } else {
        if (nwidth > 0) item = join({"tr", std::to_string(nwidth), ","});
        item += join({"a", std::to_string(code - text_base)});
    }
    item += ',';
    for (char c : item) {
        if (ifmt + 1 > static_cast<int>(fmtstring.size())) {
            ierr_fmt = 9;
            return;
        }
        fmtstring[static_cast<std::size_t>(ifmt)] = c;
        ++ifmt;
    }
}

void findfmt_err(std::string_view aline, int ipos) {
    const int e = ierr_fmt;
    if (e == 0 || e == -1) return;
    auto& m = mess_findfmt;

    std::string first;
    if (e <= -2) {
        static const io::Format status("(a,i4)");
        first = io::format_line(status, join({" ", entry(-2)}), -100 - e);
    } else if (e <= 12) {
        first = join({" ", entry(e)});
    } else {
        static const io::Format number("(a,i2)");
        first = io::format_line(number, std::string_view(" FMT decode error number:"), e);
    }
    m.line[0] = first;
    m.nlines = 1;

    // The line, quoted while it fits the 132 columns with its quotes; a
    // longer one is shown as far as it fits.
    const std::size_t lt = std::max<std::size_t>(len_trim(aline), 1);
    const std::string_view shown = aline.substr(0, lt);
    const bool quoted = lt <= 129;
    m.line[1] = quoted ? join({" '", shown, "'"}) : join({" ", shown});
    m.nlines = 2;

    // A caret under the character at ipos.
    if (ipos <= 0) return;
    std::string marker;
    if (!quoted) marker = join({" ", std::string(static_cast<std::size_t>(ipos - 1), '-'), "^"});
    else if (ipos == 1) marker = "   ^----";
    else marker = join({" ", std::string(static_cast<std::size_t>(ipos), '-'), "^"});
    m.line[2] = marker;
    m.nlines = 3;
}

void numcol_from_numfmt(std::string_view numfmt, int& n_col) {
    n_col = 0;
    const std::size_t f = std::min(numfmt.find_first_not_of(blank), numfmt.size());
    const std::string packed = pack_string(u_case(numfmt.substr(f)));
    const std::size_t lt = len_trim(packed);
    // Inside the parentheses.
    const std::string_view inner = lt >= 2 ? std::string_view(packed).substr(1, lt - 2) : std::string_view();

    const auto fail = [&] {
        n_col = 0;
        err_string = true;
        err_string_mess = "Illegal format string passed to subroutine:  NumCol_from_NumFmt";
    };
    // Counted wide: widths and repeat counts as large as an int may hold
    // multiply and add up past it, and so many columns are no record format.
    std::int64_t columns = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = inner.find(',', start);
        std::string field(inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        field = field.substr(0, std::min<std::size_t>(field.size(), 10));
        field = field.substr(0, field.find('.'));
        const std::size_t k = field.find_first_of("FIGEX");
        if (k == std::string::npos) return fail();

        // A leading letter takes the width after it, an X the columns
        // skipped before it; any other letter has its repeat count before it.
        const bool width_only = k == 0 || field[k] == 'X';
        field[k] = blank;
        std::int32_t r = 1;
        std::int32_t w = 0;
        const int status = width_only ? io::read_text_free(field, w) : io::read_text_free(field, r, w);
        if (status != io::iostat_ok) w = 0;
        columns += std::int64_t{r} * w;
        if (columns > INT32_MAX || columns < INT32_MIN) return fail();

        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    n_col = static_cast<int>(columns);
    if (n_col == 0) fail();
}

}  // namespace zept::string_utilities
