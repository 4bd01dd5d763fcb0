// Whole text files as line arrays, and keyword lookup in a range of lines.
#include "zept_string_util.hpp"
#include "zept_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zept::string_utilities {
namespace {

constexpr int max_logunit = 499;

// A file open for one of the line readers.  A file its owner already has
// connected is read on the owner's unit, rewound before and after.
struct Connection {
    int unit = -1;
    bool owned = true;
};

// Sets the error state to what keeps a file from being read.
void refuse_file(std::string_view filename, int error) {
    std::string why = "The file ";
    why.append(trim_right(filename));
    why.push_back(' ');
    why.append(io::why_unreadable(error));
    err_string = true;
    err_string_mess = why;
}

// False, with the error state set, when the file cannot be opened.
bool connect(std::string_view filename, Connection& c) {
    c.unit = io::unit_of_file(filename);
    c.owned = c.unit < 0;
    if (!c.owned) {
        io::rewind_unit(c.unit);
        return true;
    }
    get_logunit(c.unit);
    if (c.unit < 0) {
        refuse_file(filename, EMFILE);  // every unit is taken
        return false;
    }
    if (io::try_open_file(c.unit, filename, io::Access::read) == io::iostat_ok) return true;
    refuse_file(filename, errno);
    return false;
}

void release(const Connection& c) {
    if (c.owned) io::close_unit(c.unit);
    else io::rewind_unit(c.unit);
}

// Hands every record of a file to `take`.  False, with the error state set,
// when the file cannot be opened or a record cannot be read.
template <class Take>
bool each_record(std::string_view filename, Take take) {
    Connection file;
    if (!connect(filename, file)) return false;
    std::string record;
    std::size_t count = 0;
    int status = io::iostat_ok;
    while ((status = io::try_read_record(file.unit, record)) == io::iostat_ok) {
        ++count;
        take(record);
    }
    const int error = errno;
    release(file);
    if (status == io::iostat_end) return true;
    std::string why = "Line ";
    why.append(std::to_string(count + 1));
    why.append(" cannot be read: ");
    why.append(std::strerror(error));
    err_string = true;
    err_string_mess = why;
    return false;
}

// The search the keyword readers share.  Returns the 1-based index of the
// first line in [n_ini, n_end] holding the key, or 0, and leaves in `rest`
// what follows the word holding the key, left-adjusted.
int find_key(CTextSpan filevar, int n_ini, int n_end, std::string_view keyword, bool skip_comments,
             std::string& rest) {
    const int nt = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(n_end, 0)), filevar.size()));
    // The key keeps the full length of the keyword: its trailing blanks must
    // be matched by blanks in the line.
    const std::size_t kf = std::min(keyword.find_first_not_of(blank), keyword.size());
    const std::string key = l_case(padded(keyword.substr(kf), keyword.size()));
    std::string adjusted;  // reused from line to line
    std::string lowered;
    for (int i = std::max(n_ini, 1); i <= nt; ++i) {
        const std::string_view line = filevar[static_cast<std::size_t>(i) - 1];
        const std::size_t f = line.find_first_not_of(blank);
        if (f == std::string_view::npos) continue;
        if (skip_comments && line[f] == '!') continue;
        adjusted.assign(line.substr(f));
        adjusted.append(f, blank);
        lowered.assign(adjusted);
        lcase(lowered);
        const std::size_t p = lowered.find(key);
        if (p == std::string::npos) continue;
        rest.assign(adjusted, p);
        cutst(rest);
        return i;
    }
    return 0;
}

}  // namespace

void get_logunit(int& lun) {
    for (lun = 1; lun <= max_logunit; ++lun)
        if (!io::is_connected(lun)) return;
    lun = -1;
}

void number_lines(std::string_view filename, int& n) {
    n = 0;
    if (!each_record(filename, [&n](const std::string&) { ++n; })) n = 0;
}

bool readable_file(std::string_view filename) {
    Connection file;
    if (!connect(filename, file)) return false;
    release(file);
    return true;
}

void reading_lines(std::string_view filename, int n, TextSpan lines) {
    init_err_string();
    Connection file;
    if (!connect(filename, file)) return;
    // Never more records than the array holds.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), lines.size());
    std::string record;
    for (std::size_t i = 0; i < count; ++i) {
        io::read_record(file.unit, record);
        lines[i] = record;
    }
    release(file);
}

void Line_Array::assign(std::size_t count, std::size_t width) {
    width_ = std::max<std::size_t>(width, 1);
    text_.assign(count * width_, blank);
}

void Line_Array::resize(std::size_t count) { text_.resize(count * width_, blank); }

void read_line_array(std::string_view filename, Line_Array& lines) {
    lines = Line_Array{};
    std::vector<std::string> records;
    std::size_t width = Line_Array::min_width;
    const bool read = each_record(filename, [&](const std::string& record) {
        width = std::max(width, record.size());
        records.push_back(record);
    });
    if (!read) return;
    if (width > Line_Array::max_width) {
        const auto longer = std::find_if(records.begin(), records.end(),
                                         [](const std::string& r) { return r.size() > Line_Array::max_width; });
        // Formatted in place: g++ 12 flags a false bounds warning on the
        // concatenated std::string.
        char text[80];
        std::snprintf(text, sizeof text, "Line %td is longer than %zu characters", longer - records.begin() + 1,
                      Line_Array::max_width);
        err_string = true;
        err_string_mess = std::string_view(text);
        return;
    }
    lines.assign(records.size(), width);
    for (std::size_t i = 0; i < records.size(); ++i) std::copy(records[i].begin(), records[i].end(), &lines[i][0]);
}

namespace {

// The numeric keyword readers: the outputs zeroed, the text after the
// keyword parsed, and n_ini moved to the line found only when the parser
// left the error state clear.
template <class A, class B>
void read_key_numbers(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, std::span<A> a,
                      std::span<B> b, int& iv, void (*parse)(std::string_view, std::span<A>, std::span<B>, int&)) {
    iv = 0;
    std::fill(a.begin(), a.end(), A{});
    std::fill(b.begin(), b.end(), B{});
    std::string rest;
    const int i = find_key(filevar, n_ini, n_end, keyword, true, rest);
    if (i == 0) return;
    parse(rest, a, b, iv);
    if (!err_string) n_ini = i;
}

}  // namespace

void read_key_value(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, std::span<float> vet,
                    std::span<int> ivet, int& iv) {
    read_key_numbers(filevar, n_ini, n_end, keyword, vet, ivet, iv, getnum);
}

void read_key_valuestd(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, std::span<float> vet,
                       std::span<float> vet_std, int& iv) {
    read_key_numbers(filevar, n_ini, n_end, keyword, vet, vet_std, iv, getnum_std);
}

void read_key_str(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, TextRef string) {
    string.clear();
    std::string rest;
    const int i = find_key(filevar, n_ini, n_end, keyword, true, rest);
    if (i == 0) return;
    string = rest;
    n_ini = i;
}

void read_key_strval(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, TextRef string,
                     std::optional<std::span<float>> vet, std::optional<std::span<int>> ivet, int* iv) {
    const bool numbers = vet && ivet && iv;
    string.clear();
    if (numbers) {
        *iv = 0;
        std::fill(vet->begin(), vet->end(), 0.0F);
        std::fill(ivet->begin(), ivet->end(), 0);
    }
    std::string rest;
    const int i = find_key(filevar, n_ini, n_end, keyword, false, rest);
    if (i == 0) return;
    string = rest;
    n_ini = i;
    if (!numbers || is_blank(string.view())) return;
    // The numbers are read from the text as cut to the length of `string`.
    std::string words(string.view());
    cutst(words, nullptr, string);
    getnum(words, *vet, *ivet, *iv);
    if (*iv < 1) {
        std::fill(vet->begin(), vet->end(), 0.0F);
        std::fill(ivet->begin(), ivet->end(), 0);
    }
}

}  // namespace zept::string_utilities
