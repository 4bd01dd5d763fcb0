// Index sorting: the quicksort of a permutation by real or integer keys, the
// counting sort of positions by integer keys, and the sort of texts.
//
// The permutation the quicksort returns, equal keys included, orders the
// programs' output files, so the steps below are fixed: median of three,
// partition with the pivot's key stopping both scans, the longer part pushed
// on a stack of 50 bounds, ranges of at most 7 keys finished by straight
// insertion whose scan runs down to the first position of the array.
#include "zept_math_gen.hpp"
#include "zept_io.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace zept::math_general {

namespace {

constexpr int insertion_span = 7;  // ranges with r - l < 7 are finished by insertion
constexpr int stack_size = 50;     // 25 pending ranges

// Sorts the 0-based permutation ix[0..n) of the keys; comparisons with a
// not-a-number key are false, as the built-in comparisons make them.
template <class T>
void index_quicksort(const T* arr, int* ix, int n) {
    init_err_mathgen();
    for (int k = 0; k < n; ++k) ix[k] = k;
    if (n <= 1) return;

    auto key = [&](int pos) { return arr[ix[pos]]; };  // pos 0-based
    int stack[stack_size];
    int jstack = 0;
    int l = 0, r = n - 1;
    for (;;) {
        if (r - l < insertion_span) {
            for (int j = l + 1; j <= r; ++j) {
                const int t = ix[j];
                const T v = arr[t];
                int i = j - 1;
                for (; i >= 0; --i) {
                    if (arr[ix[i]] <= v) break;
                    ix[i + 1] = ix[i];
                }
                ix[i + 1] = t;
            }
            if (jstack == 0) return;
            r = stack[--jstack];
            l = stack[--jstack];
            continue;
        }
        const int m = l + (r - l) / 2;  // (l + r) / 2 without overflow
        std::swap(ix[m], ix[l + 1]);
        if (key(l + 1) > key(r)) std::swap(ix[l + 1], ix[r]);
        if (key(l) > key(r)) std::swap(ix[l], ix[r]);
        if (key(l + 1) > key(l)) std::swap(ix[l + 1], ix[l]);
        const int t = ix[l];
        const T v = arr[t];
        int i = l + 1, j = r;
        for (;;) {
            do ++i; while (key(i) < v);
            do --j; while (key(j) > v);
            if (j < i) break;
            std::swap(ix[i], ix[j]);
        }
        ix[l] = ix[j];
        ix[j] = t;
        jstack += 2;
        if (jstack > stack_size) {
            err_mathgen = true;
            err_mathgen_mess = " NSTACK too small in SORT";
            return;
        }
        if (r - i + 1 >= j - l) {
            stack[jstack - 2] = i;
            stack[jstack - 1] = r;
            r = j - 1;
        } else {
            stack[jstack - 2] = l;
            stack[jstack - 1] = j - 1;
            l = i;
        }
    }
}

template <class T>
void sort_keys(std::span<const T> arr, int n, std::span<int> indx) {
    const int m = static_cast<int>(std::min<std::size_t>({static_cast<std::size_t>(std::max(n, 0)), arr.size(), indx.size()}));
    index_quicksort(arr.data(), indx.data(), m);
    for (int k = 0; k < m; ++k) ++indx[k];  // positions count from 1
}

}  // namespace

void sort_r(std::span<const float> arr, int n, std::span<int> indx) { sort_keys(arr, n, indx); }
void sort_i(std::span<const int> arr, int n, std::span<int> indx) { sort_keys(arr, n, indx); }

void in_sort(std::span<const int> id, int n, std::span<const int> p, std::span<int> q) {
    if (n <= 0 || id.empty()) return;
    const std::size_t m = std::min({static_cast<std::size_t>(n), p.size(), q.size()});
    int lo = std::numeric_limits<int>::max(), hi = -std::numeric_limits<int>::max();
    for (int v : id) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo + 1;
    if (span > std::numeric_limits<int>::max()) {
        // A count table this wide would not fit in memory; a stable sort by
        // key gives the same order.
        std::copy_n(p.begin(), m, q.begin());
        std::stable_sort(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(m),
                         [&](int a, int b) { return id[a - 1] < id[b - 1]; });
        return;
    }
    std::vector<int> count(static_cast<std::size_t>(span), 0);
    auto entry = [&](std::size_t i) -> int& { return count[static_cast<std::size_t>(id[p[i] - 1] - static_cast<std::int64_t>(lo))]; };
    for (std::size_t i = 0; i < m; ++i) ++entry(i);
    int s = 0;
    for (int& c : count) {
        const int old = c;
        c = s;
        s += old;
    }
    for (std::size_t i = 0; i < m; ++i) {
        int& c = entry(i);
        ++c;
        q[static_cast<std::size_t>(c - 1)] = p[i];
    }
}

namespace {

void swap_texts(const TextSpan& s, std::size_t a, std::size_t b) {
    std::swap_ranges(s[a].data(), s[a].data() + s.width, s[b].data());
}

}  // namespace

void partition(TextSpan str, int& marker) {
    if (str.size() == 0) {  // no pivot to take
        marker = 1;
        return;
    }
    const std::size_t w = str.width;
    std::string x(str[0].data(), w);  // the pivot
    auto cmp_x = [&](std::size_t k) { return std::memcmp(str[k].data(), x.data(), w); };  // unsigned bytes
    std::ptrdiff_t i = -1, j = static_cast<std::ptrdiff_t>(str.size());  // 0-based
    for (;;) {
        do --j; while (cmp_x(static_cast<std::size_t>(j)) > 0);
        do ++i; while (cmp_x(static_cast<std::size_t>(i)) < 0);
        if (i < j) {
            swap_texts(str, static_cast<std::size_t>(i), static_cast<std::size_t>(j));
        } else {
            // 1-based: i = j gives i + 1, i > j gives i
            marker = static_cast<int>(i == j ? i + 2 : i + 1);
            return;
        }
    }
}

void sort_strings(TextSpan str) {
    // Recurse on the shorter part and loop on the longer: the same order as
    // recursing on both, with a depth of at most log2 of the count.
    while (str.size() >= 2) {
        int marker = 0;
        partition(str, marker);
        const std::size_t k = static_cast<std::size_t>(marker - 1);
        TextSpan lower(str.base, str.width, k);
        TextSpan upper(str.base + k * str.width, str.width, str.size() - k);
        if (lower.size() < upper.size()) {
            sort_strings(lower);
            str = upper;
        } else {
            sort_strings(upper);
            str = lower;
        }
    }
}

}  // namespace zept::math_general
