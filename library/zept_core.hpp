// Core types shared by every module of the library: fixed-length texts,
// views onto texts and arrays of texts, and the small fixed-size vectors and
// matrices. See docs/ARCHITECTURE.md for the conventions these embody.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zept {

// ---------------------------------------------------------------------------
// Fixed-length texts
//
// A text has a declared width and is always blank-padded to it.  Assigning a
// text of another length cuts it at the right or pads it with blanks; two
// texts compare equal when they differ only by trailing blanks.  Only the
// space character is a blank.

inline constexpr char blank = ' ';

// Position of the last non-blank character (0 for an all-blank text): the
// "trimmed length".
inline std::size_t len_trim(std::string_view s) noexcept {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == blank) --n;
    return n;
}

inline std::string_view trim_right(std::string_view s) noexcept { return s.substr(0, len_trim(s)); }

// Without leading blanks (the text adjusted to the left, its width shortened).
inline std::string_view trim_left(std::string_view s) noexcept {
    const std::size_t f = s.find_first_not_of(blank);
    return f == std::string_view::npos ? std::string_view{} : s.substr(f);
}

inline bool is_blank(std::string_view s) noexcept { return len_trim(s) == 0; }

// The capital of an ASCII letter, any other character as it is: texts of
// the files read are compared whatever the locale.
inline constexpr char ascii_upper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Equality ignoring trailing blanks.
inline bool text_equal(std::string_view a, std::string_view b) noexcept {
    return trim_right(a) == trim_right(b);
}

// Copies src into dst[0, n): cut at the right or padded with blanks.
inline void assign_padded(char* dst, std::size_t n, std::string_view src) noexcept {
    const std::size_t k = src.size() < n ? src.size() : n;
    if (k) std::memmove(dst, src.data(), k);
    if (k < n) std::memset(dst + k, blank, n - k);
}

// A string of exactly n characters holding src, cut or blank-padded.
inline std::string padded(std::string_view src, std::size_t n) {
    std::string s(n, blank);
    assign_padded(s.data(), n, src);
    return s;
}

// src whole, blank-padded to at least n characters: a column that keeps its
// width where the text fits and widens where it does not.
inline std::string padded_whole(std::string_view src, std::size_t n) {
    std::string s(src);
    if (s.size() < n) s.resize(n, blank);
    return s;
}

// Texts users bring may hold UTF-8 characters beyond ASCII, of two to four
// bytes.  A message that quotes such a text keeps its characters whole.

// The length in bytes of the character that begins at s[i] (i < s.size()):
// that of a whole UTF-8 sequence there, or 1 for ASCII and for a byte that
// begins none (a Latin-1 text counts byte by byte).
inline std::size_t utf8_length_at(std::string_view s, std::size_t i) noexcept {
    const auto u = static_cast<unsigned char>(s[i]);
    const std::size_t n = u >= 0xC2 && u <= 0xDF ? 2 : u >= 0xE0 && u <= 0xEF ? 3 : u >= 0xF0 && u <= 0xF4 ? 4 : 1;
    if (n == 1 || s.size() - i < n) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// The longest head of s of at most n bytes that ends between characters: a
// cut at n that would split a UTF-8 character leaves all of it out.
inline std::string_view utf8_head(std::string_view s, std::size_t n) noexcept {
    if (s.size() <= n) return s;
    // The character that holds byte n begins at most three bytes before it.
    for (std::size_t j = n; j > 0 && n - j < 3;) {
        --j;
        if ((static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) continue;
        return j + utf8_length_at(s, j) > n ? s.substr(0, j) : s.substr(0, n);
    }
    return s.substr(0, n);
}

template <std::size_t N>
struct Text {
    static_assert(N > 0, "a text has at least one character");
    char c[N];

    Text() noexcept { std::memset(c, blank, N); }
    Text(std::string_view s) noexcept { assign_padded(c, N, s); }            // NOLINT: implicit by design
    Text(const char* s) noexcept { assign_padded(c, N, std::string_view(s)); }  // NOLINT
    Text(const std::string& s) noexcept { assign_padded(c, N, s); }          // NOLINT
    template <std::size_t M>
    Text(const Text<M>& o) noexcept { assign_padded(c, N, o.view()); }      // NOLINT
    Text(const Text&) noexcept = default;
    Text& operator=(const Text&) noexcept = default;

    Text& operator=(std::string_view s) noexcept { assign_padded(c, N, s); return *this; }
    Text& operator=(const char* s) noexcept { return *this = std::string_view(s); }
    Text& operator=(const std::string& s) noexcept { return *this = std::string_view(s); }
    template <std::size_t M>
    Text& operator=(const Text<M>& o) noexcept { assign_padded(c, N, o.view()); return *this; }

    static constexpr std::size_t size() noexcept { return N; }
    char* data() noexcept { return c; }
    const char* data() const noexcept { return c; }
    char& operator[](std::size_t i) noexcept { return c[i]; }          // 0-based
    char operator[](std::size_t i) const noexcept { return c[i]; }

    // The whole declared width, trailing blanks included.
    std::string_view view() const noexcept { return {c, N}; }
    operator std::string_view() const noexcept { return view(); }       // NOLINT
    std::string str() const { return std::string(c, N); }
    // Without trailing blanks.
    std::string_view trimmed() const noexcept { return trim_right(view()); }
    std::size_t len_trim() const noexcept { return zept::len_trim(view()); }
    bool is_blank() const noexcept { return zept::is_blank(view()); }
    void clear() noexcept { std::memset(c, blank, N); }

    friend bool operator==(const Text& a, const Text& b) noexcept { return text_equal(a, b); }
    template <std::size_t M>
    friend bool operator==(const Text& a, const Text<M>& b) noexcept { return text_equal(a, b); }
    friend bool operator==(const Text& a, std::string_view b) noexcept { return text_equal(a, b); }
    friend bool operator==(const Text& a, const char* b) noexcept { return text_equal(a, b); }
    friend bool operator==(const Text& a, const std::string& b) noexcept { return text_equal(a, b); }
};

// Sets a module's error message (err_<tag>_mess) to text, cut to the
// message's width between characters (utf8_head): a message that quotes a
// text users bring never ends in half a character.
template <std::size_t N>
void set_message(Text<N>& message, std::string_view text) noexcept {
    message = utf8_head(text, N);
}

// A mutable view of a text of any declared width: the form in which routines
// take texts that they fill or change.  Built from a Text<N> (its width) or a
// std::string (its current size is its width).
struct TextRef {
    char* p = nullptr;
    std::size_t n = 0;

    TextRef(char* data, std::size_t len) noexcept : p(data), n(len) {}
    template <std::size_t N>
    TextRef(Text<N>& t) noexcept : p(t.c), n(N) {}                     // NOLINT
    TextRef(std::string& s) noexcept : p(s.data()), n(s.size()) {}     // NOLINT
    TextRef(const TextRef&) noexcept = default;

    std::size_t size() const noexcept { return n; }
    char* data() const noexcept { return p; }
    char& operator[](std::size_t i) const noexcept { return p[i]; }
    std::string_view view() const noexcept { return {p, n}; }
    operator std::string_view() const noexcept { return view(); }     // NOLINT
    std::string str() const { return std::string(p, n); }
    std::string_view trimmed() const noexcept { return trim_right(view()); }
    const TextRef& operator=(std::string_view s) const noexcept { assign_padded(p, n, s); return *this; }
    const TextRef& operator=(const TextRef& o) const noexcept { assign_padded(p, n, o.view()); return *this; }
    // Texts that also bind to a TextRef are copied by their contents.
    const TextRef& operator=(const std::string& s) const noexcept { assign_padded(p, n, s); return *this; }
    const TextRef& operator=(const char* s) const noexcept { assign_padded(p, n, std::string_view(s)); return *this; }
    template <std::size_t N>
    const TextRef& operator=(const Text<N>& t) const noexcept { assign_padded(p, n, t.view()); return *this; }
    void clear() const noexcept { if (n) std::memset(p, blank, n); }
};

// A view of an array of texts of one declared width (the form in which
// routines take "an array of texts" of any element width).  Element indices
// are 0-based here; interfaces that count lines or elements from 1 say so.
struct TextSpan {
    char* base = nullptr;
    std::size_t width = 0;
    std::size_t count = 0;

    TextSpan() = default;
    TextSpan(char* b, std::size_t w, std::size_t c) noexcept : base(b), width(w), count(c) {}
    template <std::size_t N>
    TextSpan(std::span<Text<N>> s) noexcept : base(s.empty() ? nullptr : s.data()->c), width(N), count(s.size()) {}  // NOLINT
    template <std::size_t N>
    TextSpan(std::vector<Text<N>>& v) noexcept : TextSpan(std::span<Text<N>>(v)) {}  // NOLINT
    template <std::size_t N, std::size_t K>
    TextSpan(std::array<Text<N>, K>& a) noexcept : TextSpan(std::span<Text<N>>(a)) {}  // NOLINT
    template <std::size_t N, std::size_t K>
    TextSpan(Text<N> (&a)[K]) noexcept : TextSpan(std::span<Text<N>>(a)) {}  // NOLINT

    std::size_t size() const noexcept { return count; }
    TextRef operator[](std::size_t i) const noexcept { return TextRef(base + i * width, width); }
};

// Read-only counterpart of TextSpan.
struct CTextSpan {
    const char* base = nullptr;
    std::size_t width = 0;
    std::size_t count = 0;

    CTextSpan() = default;
    CTextSpan(const char* b, std::size_t w, std::size_t c) noexcept : base(b), width(w), count(c) {}
    CTextSpan(TextSpan s) noexcept : base(s.base), width(s.width), count(s.count) {}  // NOLINT
    template <std::size_t N>
    CTextSpan(std::span<const Text<N>> s) noexcept : base(s.empty() ? nullptr : s.data()->c), width(N), count(s.size()) {}  // NOLINT
    template <std::size_t N>
    CTextSpan(std::span<Text<N>> s) noexcept : CTextSpan(std::span<const Text<N>>(s)) {}  // NOLINT
    template <std::size_t N>
    CTextSpan(const std::vector<Text<N>>& v) noexcept : CTextSpan(std::span<const Text<N>>(v)) {}  // NOLINT
    template <std::size_t N, std::size_t K>
    CTextSpan(const std::array<Text<N>, K>& a) noexcept : CTextSpan(std::span<const Text<N>>(a)) {}  // NOLINT
    template <std::size_t N, std::size_t K>
    CTextSpan(const Text<N> (&a)[K]) noexcept : CTextSpan(std::span<const Text<N>>(a)) {}  // NOLINT

    std::size_t size() const noexcept { return count; }
    std::string_view operator[](std::size_t i) const noexcept { return {base + i * width, width}; }
};

// ---------------------------------------------------------------------------
// Small fixed-size vectors and matrices.  m[i][j] is row i, column j (both
// 0-based); the element the interfaces call (i,j) is m[i-1][j-1].

template <class T, std::size_t N>
using Vec = std::array<T, N>;
template <class T, std::size_t R, std::size_t C = R>
using Mat = std::array<std::array<T, C>, R>;

// A view of a two-dimensional array of any shape, for routines that take "a
// matrix of any shape": element (i,j), 0-based, is p[i*row_stride +
// j*col_stride].  Built from a Mat<T,R,C> (a const view also from a const
// one) or from a pointer with the extents, row by row unless strides are given.
template <class T>
struct MatView {
    T* p = nullptr;
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::ptrdiff_t row_stride = 0;
    std::ptrdiff_t col_stride = 1;

    MatView() = default;
    MatView(T* data, std::size_t r, std::size_t c) noexcept
        : p(data), rows(r), cols(c), row_stride(static_cast<std::ptrdiff_t>(c)) {}
    MatView(T* data, std::size_t r, std::size_t c, std::ptrdiff_t rs, std::ptrdiff_t cs) noexcept
        : p(data), rows(r), cols(c), row_stride(rs), col_stride(cs) {}
    template <std::size_t R, std::size_t C>
    MatView(std::array<std::array<std::remove_const_t<T>, C>, R>& m) noexcept  // NOLINT: implicit by design
        : MatView(R ? m[0].data() : nullptr, R, C) {}
    template <std::size_t R, std::size_t C>
        requires std::is_const_v<T>
    MatView(const std::array<std::array<std::remove_const_t<T>, C>, R>& m) noexcept  // NOLINT
        : MatView(R ? m[0].data() : nullptr, R, C) {}
    template <class U>
        requires std::is_const_v<T> && std::is_same_v<std::remove_const_t<T>, U>
    MatView(MatView<U> o) noexcept  // NOLINT
        : p(o.p), rows(o.rows), cols(o.cols), row_stride(o.row_stride), col_stride(o.col_stride) {}

    std::size_t size() const noexcept { return rows * cols; }
    T& operator()(std::size_t i, std::size_t j) const noexcept {
        return p[static_cast<std::ptrdiff_t>(i) * row_stride + static_cast<std::ptrdiff_t>(j) * col_stride];
    }
};

using Vec3f = Vec<float, 3>;
using Vec3d = Vec<double, 3>;
using Vec3i = Vec<int, 3>;
using Mat3f = Mat<float, 3>;
using Mat3d = Mat<double, 3>;
using Mat3i = Mat<int, 3>;

// Whether every element of a number, vector or matrix is finite: input that
// is not would reach integer conversions or pass every comparison.
template <class T>
bool all_finite(const T& a) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(a);
    } else {
        for (const auto& e : a)
            if (!all_finite(e)) return false;
        return true;
    }
}

// ---------------------------------------------------------------------------
// Tables filled on demand: a module table is a std::vector of rows, empty
// when not allocated.  Assigning the constant rows keeps the storage of a
// table that already has their number, so only the first fill allocates; the
// release frees the storage.

template <class Row, std::size_t N>
void fill_table(std::vector<Row>& table, const std::array<Row, N>& rows) {
    table.assign(rows.begin(), rows.end());
}

template <class Row>
void release_table(std::vector<Row>& table) {
    std::vector<Row>().swap(table);
}

}  // namespace zept
