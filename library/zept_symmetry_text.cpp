// Jones-symbol texts of operators: the readers (also of magnetic operators)
// and the two writers.
#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace zept::crystallographic_symmetry {

namespace su = zept::string_utilities;

namespace {

constexpr float tr_tol = 0.0002F;  // translations below this are not written

bool is_letter_xyz(char c) {
    return c == 'x' || c == 'y' || c == 'z' || c == 'X' || c == 'Y' || c == 'Z';
}

int column_of(char c) { return (c == 'x' || c == 'X') ? 0 : (c == 'y' || c == 'Y') ? 1 : 2; }

std::string without_blanks(std::string_view s) {
    std::string r(s);
    std::erase(r, ' ');
    return r;
}

// Signed fraction texts without their blanks ("+1/2", "-1", "***/**").
// They depend on the value and on the general tolerance only, and the
// operators of a group carry few distinct values: the texts written last
// are remembered.
std::string_view fraction_text(float v, int digits) {
    struct Entry {
        std::uint32_t value = 0, tolerance = 0;
        int digits = 0;
        char text[8] = {};
        std::size_t length = 0;
    };
    static std::array<Entry, 64> memo;
    const auto value = std::bit_cast<std::uint32_t>(v);
    const auto tolerance = std::bit_cast<std::uint32_t>(zept::math_general::epss);
    Entry& e = memo[((value * 2654435761U) >> 26) ^ static_cast<std::uint32_t>(digits)];
    if (e.digits != digits || e.value != value || e.tolerance != tolerance) {
        Text<6> t;
        if (digits == 2) su::get_fraction_2dig(v, t);
        else su::get_fraction_1dig(v, t);
        const std::string s = without_blanks(t.view());
        e = Entry{value, tolerance, digits, {}, std::min(s.size(), sizeof e.text)};
        s.copy(e.text, e.length);
    }
    return {e.text, e.length};
}

std::string_view fraction_2dig(float v) { return fraction_text(v, 2); }

// The one-digit text where it fits, else the two-digit one: a value that no
// one-digit fraction fits (twelfths, as 3-fold screws give) would otherwise
// be written as asterisks and the point it places lost.
std::string_view fraction_fit(float v) {
    const std::string_view t = fraction_text(v, 1);
    return t.find('*') == std::string_view::npos ? t : fraction_2dig(v);
}

// A written operator text, short enough to be built on the stack.
class Jones {
public:
    Jones& operator+=(std::string_view s) {
        const std::size_t k = std::min(s.size(), sizeof buf_ - n_);
        s.copy(buf_ + n_, k);
        n_ += k;
        return *this;
    }
    Jones& operator+=(char c) { return *this += std::string_view(&c, 1); }
    std::string_view view() const { return {buf_, n_}; }

private:
    char buf_[128];
    std::size_t n_ = 0;
};

// c: the character refused, whole when it is a UTF-8 one beyond ASCII.
void fail_invalid_character(std::string_view c) {
    std::string m = " Invalid character... ";
    m += c;
    m += " in Sym. Op.";
    detail::set_error(m);
}

void fail_wrong_operator(std::string_view text) {
    std::string m = " The above operator is wrong: ";
    m += text;
    detail::set_error(m);
}

// The largest coefficient read as written; a larger one is refused, as the
// integer products of such operators could overflow.
constexpr int max_coefficient = 99;

// Reads the components of an operator text, term by term: a term is a
// letter with an optional whole coefficient ("x", "2y", "-11z") or a number
// ("1/2", ".25", "0.5", "3"), and every term after the first of a component
// follows a sign.  Blanks are skipped except inside a number's digits.  What
// the text says is read whole or refused: terms add up ("x+x" is 2x), and a
// dangling sign, a term with no sign after another ("xy", "x1/2"), a
// fraction without denominator, a fractional coefficient or text after the
// third component are errors.
class Operator_Reader {
public:
    enum class Fault { none, invalid, blank, wrong };

    Operator_Reader(std::string_view text, std::size_t from) : text_(text), at_(from) {}

    // The next component into `row` and `shift`; `separated` tells whether
    // it ended at a separator ("," or "*") rather than at the end.
    Fault component(std::array<int, 3>& row, double& shift, bool& separated) {
        bool filled = false;  // any character but a blank
        bool first = true;    // no term read yet
        bool signed_term = false;
        int sign = 1;
        for (;;) {
            const char c = peek();
            if (done() || c == ',' || c == '*') {
                separated = !done();
                if (separated) ++at_;
                if (!filled) return Fault::blank;
                return signed_term ? Fault::wrong : Fault::none;
            }
            filled = true;
            if (c == '+' || c == '-') {
                if (c == '-') sign = -sign;  // signs in a row multiply: "x+-1/2" is x-1/2
                signed_term = true;
                ++at_;
                continue;
            }
            if (!is_letter_xyz(c) && !is_digit(c) && c != '.' && c != '/') {
                bad_ = text_.substr(at_, utf8_length_at(text_, at_));
                return Fault::invalid;
            }
            if (!first && !signed_term) return Fault::wrong;
            if (const Fault f = term(sign, row, shift); f != Fault::none) return f;
            first = false;
            signed_term = false;
            sign = 1;
        }
    }

    std::string_view bad() const { return bad_; }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // The next character but a blank (a blank at the end).
    char peek() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
        return done() ? ' ' : text_[at_];
    }
    bool done() const { return at_ >= text_.size(); }

    // Digits from the current position, none skipped; their count.
    int digits(double& value, int& kept, int keep = 1 << 30) {
        int n = 0;
        for (; at_ < text_.size() && is_digit(text_[at_]); ++at_, ++n)
            if (kept < keep) {
                value = 10.0 * value + (text_[at_] - '0');
                ++kept;
            }
        return n;
    }

    Fault term(int sign, std::array<int, 3>& row, double& shift) {
        if (is_letter_xyz(text_[at_])) return add_coefficient(sign, 1.0, row);
        double whole = 0.0, frac = 0.0, den = 0.0;
        int whole_kept = 0, frac_kept = 0, den_kept = 0;
        int n = digits(whole, whole_kept);
        bool fraction = false;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            fraction = true;
            n += digits(frac, frac_kept, 18);  // further decimals are below single precision
        }
        if (n == 0) return Fault::wrong;  // "." or "/" with no digit before it
        const char next = peek();
        if (is_letter_xyz(next)) {
            if (fraction) return Fault::wrong;  // a coefficient is whole
            return add_coefficient(sign, whole, row);
        }
        double v = whole + frac / std::pow(10.0, frac_kept);
        if (next == '/') {
            ++at_;
            peek();
            // A zero denominator would give an infinite translation.
            if (digits(den, den_kept) == 0 || den == 0.0) return Fault::wrong;
            if (is_letter_xyz(peek())) return Fault::wrong;  // "1/2x": a fractional coefficient
            v /= den;
        }
        shift += sign * v;
        return Fault::none;
    }

    Fault add_coefficient(int sign, double value, std::array<int, 3>& row) {
        const int column = column_of(text_[at_]);
        ++at_;
        const double sum = row[column] + sign * value;
        if (std::fabs(sum) > max_coefficient) return Fault::wrong;
        row[column] = static_cast<int>(sum);
        return Fault::none;
    }

    std::string_view text_;  // up to its last non-blank character
    std::size_t at_;         // 0-based position of the next character
    std::string_view bad_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Reader

void read_xsym(std::string_view text, int start, Mat3i& rot, Vec3f* tr) {
    init_err_symm();
    rot = {};
    if (tr) *tr = {};
    const std::size_t end = len_trim(text);
    Operator_Reader reader(text.substr(0, end), static_cast<std::size_t>(std::max(start, 1) - 1));
    using Fault = Operator_Reader::Fault;
    for (int row = 0; row < 3; ++row) {
        double shift = 0.0;
        bool separated = false;
        Fault f = reader.component(rot[row], shift, separated);
        // The first two end at a separator, the third at the end of the
        // text: fewer than three components, or text after the third, is
        // no operator.
        if (f == Fault::none && separated != (row < 2)) f = Fault::wrong;
        if (tr) (*tr)[row] = static_cast<float>(shift);
        switch (f) {
            case Fault::none: break;
            case Fault::invalid: fail_invalid_character(reader.bad()); return;
            case Fault::blank: detail::set_error(" Blank operator field"); return;
            case Fault::wrong: fail_wrong_operator(text); return;
        }
    }
    if (zept::math_3d::determ_a_i(rot) == 0) fail_wrong_operator(text);
}

bool is_xyz(std::string_view c) {
    const auto t = trim_right(c);
    return t.size() == 1 && is_letter_xyz(t[0]);
}

// Magnetic operators: components in u, v, w acting on a moment, then the
// magnetic phase after the last comma.
void read_msymm(std::string_view text, Mat3i& rot, float& phase) {
    init_err_symm();
    std::string t(text);
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    t.erase(0, std::min(t.find_first_not_of(' '), t.size()));

    phase = 0.0F;
    const auto comma = t.rfind(',');
    if (comma != std::string::npos) {
        float value = 0.0F;
        if (io::read_text_free(std::string_view(t).substr(comma + 1), value) == io::iostat_ok) phase = value;
    }

    rot = {};
    const int end = comma == std::string::npos ? 0 : static_cast<int>(comma);  // 1-based last character scanned
    int pos = (t.starts_with("msym") || t.starts_with("dsym")) ? 6 : 1;
    auto fail_with_text = [&](const char* what) {
        std::string m = what;
        m += text;
        detail::set_error(m);
    };
    for (int row = 0; row < 3; ++row) {
        int sign = 1;
        bool filled = false;
        int next = pos;
        for (int i = pos; i <= end; ++i) {
            const char c = t[i - 1];
            if (c == ' ') continue;
            if (c == ',' || c == '*') {
                next = i + 1;
                break;
            }
            filled = true;
            if (c == 'u' || c == 'v' || c == 'w') {
                rot[row][c - 'u'] = sign;
                sign = 1;
            } else if (c == '+') {
                sign = 1;
            } else if (c == '-') {
                sign = -1;
            } else {
                fail_invalid_character(std::string_view(t).substr(i - 1, utf8_length_at(t, i - 1)));
                return;
            }
        }
        if (!filled) {
            fail_with_text(" Blank operator field ");
            return;
        }
        pos = next;
    }
    if (zept::math_3d::determ_a_i(rot) == 0) fail_with_text(" The above operator is wrong ");
}

// ---------------------------------------------------------------------------
// Writers

void get_symsymbi(const Mat3i& rot, const Vec3f& tr, TextRef text) {
    static constexpr char letters[] = "xyz";
    Jones out;
    for (int i = 0; i < 3; ++i) {
        std::string comp;
        for (int j = 0; j < 3; ++j) {
            const int c = rot[i][j];
            if (c == 0) continue;
            // "+", "-", "+2" ... "-9"; beyond one digit "+*" or "**".
            char t[2] = {c > 0 ? '+' : '-', 0};
            int len = 1;
            if (c >= 10) t[len++] = '*';
            else if (c <= -10) t[0] = t[len++] = '*';
            else if (c > 1 || c < -1) t[len++] = static_cast<char>('0' + (c > 0 ? c : -c));
            const int skip = (j == 0 && t[0] == '+') ? 1 : 0;
            comp.append(t + skip, static_cast<std::size_t>(len - skip));
            comp += letters[j];
        }
        if (std::fabs(tr[i]) > tr_tol) comp += fraction_2dig(tr[i]);
        if (!comp.empty() && comp[0] == '+') comp.erase(0, 1);
        if (i > 0) out += ',';
        out += comp;
    }
    text = out.view();
}

bool detail::spelt_whole(const Sym_Op_Type& op, const Text<40>& written) {
    for (const auto& r : op.rot)
        for (int e : r)
            if (e < -9 || e > 9) return false;
    if (written[written.size() - 1] == ' ') return true;
    Text<128> wide;
    get_symsymbi(op.rot, op.tr, wide);
    return wide.len_trim() <= written.size();
}

void get_symsymbr(const Mat3f& m, const Vec3f& tr, TextRef text) {
    static constexpr char letters[] = "xyz";
    Jones out;
    for (int i = 0; i < 3; ++i) {
        bool first = true;
        for (int j = 0; j < 3; ++j) {
            const float c = m[i][j];
            if (c == 0.0F) continue;
            // The coefficient's fraction: a unit coefficient keeps its sign
            // alone, a first term drops its "+".
            std::string t(fraction_fit(c));
            if (std::fabs(std::fabs(c) - 1.0F) <= tr_tol) {
                if (first) t = std::string(!t.empty() && t[0] == '-' ? 1 : 0, '-');
                else if (t.size() >= 2) t = t.substr(0, 1) + t.substr(2);
            } else if (first && !t.empty() && t[0] == '+') {
                t.erase(0, 1);
            }
            const auto slash = t.find('/');
            if (slash != std::string::npos && slash > 0 && t[slash - 1] == '1') t[slash - 1] = letters[j];
            else if (slash != std::string::npos && slash > 0) t.insert(slash, 1, letters[j]);
            else t += letters[j];
            out += t;
            first = false;
        }
        if (std::fabs(tr[i]) > tr_tol || first) {
            std::string_view t = fraction_fit(tr[i]);
            const float sum = std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]);
            if (sum <= 0.0006F && !t.empty() && t[0] == '+') t.remove_prefix(1);
            out += t;
        }
        if (i < 2) out += ',';
    }
    text = out.view();
}

}  // namespace zept::crystallographic_symmetry
