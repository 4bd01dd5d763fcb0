// Error state, case, words and blanks.
#include "zept_string_util.hpp"

#include <algorithm>
#include <cstring>

namespace zept::string_utilities {

// Holds the error flag and message that init_err_string clears and getword sets, with text helpers
// for blank-padded fixed-width fields (TextRef) and string views. The helpers convert ASCII case,
// split the first word off a line, collect words, squeeze out blanks, cut text at a marker, locate
// separators outside quotes, split file paths and compare two lists of texts as sets. Blank counts
// as padding, and len_trim marks where the text ends. cutst left-adjusts both before and after
// blanking the word it takes, so the rest of the line moves to the front.
bool err_string = false;
Text<150> err_string_mess;

void init_err_string() {
    err_string = false;
    err_string_mess.clear();
}

namespace {

// Only A to Z change; adding 32 relies on ASCII letter layout, and every other byte passes through
// unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Moves the leading blanks of p[0, n) to its end.
void left_adjust(char* p, std::size_t n) {
    std::size_t f = 0;
    while (f < n && p[f] == blank) ++f;
    // All blank (f == n) or already adjusted (f == 0) leaves the field as it is.
    if (f == 0 || f == n) return;
    std::memmove(p, p + f, n - f);
    std::memset(p + n - f, blank, f);
}

}  // namespace

std::string u_case(std::string_view text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), ascii_upper);
    return s;
}

std::string l_case(std::string_view text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), lower);
    return s;
}

void ucase(TextRef text) { std::transform(text.p, text.p + text.n, text.p, ascii_upper); }
void lcase(TextRef text) { std::transform(text.p, text.p + text.n, text.p, lower); }

void cutst(TextRef line1, int* nlong1, std::optional<TextRef> line2, int* nlong2) {
    if (nlong1) *nlong1 = 0;
    if (nlong2) *nlong2 = 0;
    if (line2) line2->clear();
    left_adjust(line1.p, line1.n);
    const std::size_t n = line1.n;
    // After left-adjusting, a leading blank means the whole field is blank, so the counts stay
    // zero and line2 stays blank.
    if (n == 0 || line1.p[0] == blank) return;

    const char* b = static_cast<const char*>(std::memchr(line1.p, blank, n));
    const std::size_t word = b ? static_cast<std::size_t>(b - line1.p) : n;
    // Example: "  AB CD" is left-adjusted to "AB CD  ", giving word = 2, line2 "AB" and nlong2 =
    // 2; blanking the word and left-adjusting again leaves "CD     " with nlong1 = 2.
    if (line2) *line2 = std::string_view(line1.p, word);
    if (nlong2) *nlong2 = static_cast<int>(word);
    // The rest keeps its place after the word; left-adjusting moves it up.
    std::memset(line1.p, blank, word);
    left_adjust(line1.p, n);
    if (nlong1) *nlong1 = static_cast<int>(len_trim(line1.view()));
}

void getword(std::string_view line, TextSpan dire, int& ic) {
    init_err_string();
    ic = 0;
    detail::for_each_word(line, [&](std::string_view word) {
        ++ic;
        // ic also counts the word that did not fit, so after this error it is dire.size() + 1.
        if (static_cast<std::size_t>(ic) > dire.size()) {
            err_string = true;
            err_string_mess = "Dimension of DIRE exceeded";
            return false;
        }
        dire[static_cast<std::size_t>(ic) - 1] = word;
        return true;
    });
}

std::string pack_string(std::string_view string) {
    const std::size_t n = len_trim(string);
    std::string s;
    s.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (string[i] != blank) s.push_back(string[i]);
    // The blanks squeezed out return at the end, keeping the length at len_trim: "A B  " becomes
    // "AB " (n = 3).
    s.resize(n, blank);
    return s;
}

std::string strip_string(std::string_view string, std::string_view to_strip) {
    const std::size_t n = len_trim(string);
    // An all-blank marker is "found" after the end, which keeps the whole text.
    const std::size_t p = string.rfind(trim_right(to_strip));
    return padded(p == std::string_view::npos ? string : string.substr(0, p), n);
}

void get_separator_pos(std::string_view line, char car, std::span<int> pos, int& ncar) {
    ncar = 0;
    const std::size_t n = len_trim(line);
    for (std::size_t j = 0; j < n; ++j) {
        if (line[j] == '"') {
            // The stretch runs to the closing quote, which is then examined
            // like any other character; an unclosed one ends the scan.
            ++j;
            while (j < n && line[j] != '"') ++j;
            if (j == n) return;
        }
        if (line[j] == car) {
            // Positions are 1-based, and ncar keeps counting past pos.size(), so it can exceed the
            // number of stored entries.
            if (static_cast<std::size_t>(ncar) < pos.size()) pos[static_cast<std::size_t>(ncar)] = static_cast<int>(j + 1);
            ++ncar;
        }
    }
}

void get_dirname(std::string_view filename, TextRef directory) {
    // Only a backslash separates directories; a name without one is returned whole.
    const std::size_t p = filename.rfind('\\');
    directory = p == std::string_view::npos ? filename : filename.substr(0, p);
}

void get_basename(std::string_view filename, std::string_view separator, TextRef basename) {
    const std::string_view sep = trim_right(separator);
    // A blank separator matches nothing and keeps the whole name.
    const std::size_t p = sep.empty() ? std::string_view::npos : filename.rfind(sep);
    basename = p == std::string_view::npos ? filename : filename.substr(0, p);
}

bool equal_sets_text(CTextSpan text1, int n_text1, CTextSpan text2, int n_text2) {
    if (n_text1 != n_text2 || text1.width != text2.width) return false;
    if (n_text1 <= 0) return true;
    const auto n = static_cast<std::size_t>(n_text1);
    if (n > text1.size() || n > text2.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        bool found = false;
        // Each of the first n texts of text1 need only equal one of the first n texts of text2;
        // the order does not matter.
        for (std::size_t j = 0; j < n && !found; ++j) found = text1[i] == text2[j];
        if (!found) return false;
    }
    return true;
}

}  // namespace zept::string_utilities
