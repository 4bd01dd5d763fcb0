// Integer arithmetic: factorial, greatest common divisor, least common
// multiple, co-prime tests, and the table of the first 1000 primes.
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zept::math_general {

namespace {

constexpr std::array<int, 1000> first_primes() {
    std::array<int, 1000> p{};
    std::size_t count = 0;
    for (int c = 2; count < p.size(); ++c) {
        bool prime = true;
        for (std::size_t k = 0; k < count && p[k] * p[k] <= c; ++k)
            if (c % p[k] == 0) {
                prime = false;
                break;
            }
        if (prime) p[count++] = c;
    }
    return p;
}

// 32-bit products that wrap around instead of overflowing.
int wrap_mul(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int64_t magnitude(int x) { return std::llabs(static_cast<long long>(x)); }

// The number of primes to try for a bound: all 1000 above the last one,
// otherwise up to the first prime not below the bound.
std::size_t primes_to_try(std::int64_t bound) {
    if (bound > primes.back()) return primes.size();
    return static_cast<std::size_t>(std::lower_bound(primes.begin(), primes.end(), bound) - primes.begin()) + 1;
}

}  // namespace

constinit const std::array<int, 1000> primes = first_primes();

int factorial(int n) {
    if (n == 0) return 1;
    const std::int64_t m = magnitude(n);
    int f = 1;
    for (std::int64_t k = m; k >= 2; --k) f = wrap_mul(f, static_cast<int>(k));
    return f;
}

int pgcd(int a, int b) {
    int u = std::max(a, b), v = std::min(a, b);
    if (v == 0) return u;  // gcd(u, 0) = u; the remainder step would divide by zero
    for (;;) {
        const int r = v == -1 ? 0 : u % v;  // INT_MIN % -1 would trap
        if (r == 0) return v;
        u = v;
        v = r;
    }
}

int ppcm(int a, int b) {
    int u = std::max(a, b), v = std::min(a, b);
    if (v <= 1) return u;
    const int bound = static_cast<int>(std::sqrt(static_cast<float>(u))) + 1;
    int m = 1;
    for (int i = 2; i <= bound; ++i) {
        while (u % i == 0 || v % i == 0) {
            if (u % i == 0) u /= i;
            if (v % i == 0) v /= i;
            m = wrap_mul(m, i);
        }
    }
    // What is left of u and v is 1 or a prime above the bound.
    m = wrap_mul(m, u);
    if (v != u) m = wrap_mul(m, v);
    return m;
}

bool co_prime(std::span<const int> v, int imax) {
    std::int64_t largest = 0;
    for (int x : v) largest = std::max(largest, magnitude(x));
    if (largest == 1) return true;
    if (largest == 0) return false;
    const std::size_t k = primes_to_try(imax);
    for (std::size_t i = 0; i < k; ++i) {
        const int p = primes[i];
        if (std::all_of(v.begin(), v.end(), [p](int x) { return x % p == 0; })) return false;
    }
    return true;
}

void co_prime_vector(std::span<const int> v, std::span<int> cop, int* f) {
    const std::size_t n = std::min(v.size(), cop.size());
    std::copy_n(v.begin(), n, cop.begin());
    if (f) *f = 1;
    std::int64_t largest = 0, smallest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t m = magnitude(v[i]);
        if (m == 0) continue;
        largest = std::max(largest, m);
        smallest = smallest == 0 ? m : std::min(smallest, m);
    }
    if (largest <= 1) return;
    const std::span<int> c = cop.first(n);
    const std::size_t k = primes_to_try(smallest);
    int g = 1;
    for (std::size_t i = 0; i < k; ++i) {
        const int p = primes[i];
        while (std::all_of(c.begin(), c.end(), [p](int x) { return x % p == 0; })) {
            for (int& x : c) x /= p;
            g = wrap_mul(g, p);
        }
    }
    if (f) *f = g;
}

}  // namespace zept::math_general
