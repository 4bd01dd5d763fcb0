#!/usr/bin/python3
"""Writes tests/data/io/gfortran_output_cases.tsv: records written by gfortran
for a broad random sample of I, F and G edit descriptors and values, in single
and double precision.  Run once from the repository root:

    /usr/bin/python3 tools/gen_gfortran_format_cases.py

gfortran is the reference only where its output follows the rules of the
record format.  Cases where it departs from them are left out (never
corrected by hand), each for the reason given in `departs`:
  - infinities and NaN: gfortran writes "Infinity"/"Inf"/"NaN" in its own
    layout, while the rules ask for "+Inf", "-Inf", "NaN" right-aligned;
  - G near a rounding boundary: gfortran rounds the value twice (to a long
    digit string, then to d digits) and compares it with boundaries computed
    in the value's own precision, so a value such as the single-precision one
    just below 0.99995 can come out one digit too high;
  - G whose F part does not fit in w-4 columns: gfortran stars the whole
    field, the rules star the F part and keep the four blanks;
  - G with a three-digit exponent: gfortran drops the letter E;
  - F that fits only by dropping its only digit (d = 0, |x| < 0.5): gfortran
    stars the field, the rules drop the zero.
The same sample and the same file come out of every run (fixed seed).
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal, ROUND_HALF_EVEN, getcontext

getcontext().prec = 2000
OUT = os.path.join("tests", "data", "io", "gfortran_output_cases.tsv")

FORTRAN = r"""
program cases
  implicit none
  character(len=64) :: kind, fmt
  character(len=200) :: buf
  integer(4) :: i4
  integer(8) :: i8
  real(4) :: x
  real(8) :: y
  integer :: w, ios
  do
    read(*, *, iostat=ios) kind, i8, fmt, w
    if (ios /= 0) exit
    buf = ' '
    if (kind == 'int') then
      i4 = int(i8, 4)
      write(buf, fmt) i4
    else if (kind == 'sp') then
      i4 = int(i8, 4)
      x = transfer(i4, x)
      write(buf, fmt) x
    else
      y = transfer(i8, y)
      write(buf, fmt) y
    end if
    write(*, '(3a)') '[', buf(1:w), ']'
  end do
end program cases
"""


def f32(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def f64(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def bits32(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def bits64(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def round_sig(dec, p):
    """|dec| rounded to p significant digits, half to even."""
    if dec == 0:
        return dec
    e = dec.adjusted()
    return dec.quantize(Decimal(1).scaleb(e - p + 1), rounding=ROUND_HALF_EVEN)


def departs(kind, value, code, w, d):
    """The reason gfortran's record may depart from the rules, or None."""
    if kind == "int":
        return None
    x = f32(value) if kind == "sp" else f64(value)
    if x != x or x in (float("inf"), float("-inf")):
        return "infinity or NaN"
    dec = abs(Decimal(x))  # the exact binary value
    neg = struct.pack("<d", x)[7] & 0x80 != 0
    if code == "F":
        if d == 0 and dec <= Decimal("0.5") and w == (2 if neg else 1):
            return "F with its only digit dropped"
        return None
    if dec == 0:
        return None
    r = round_sig(dec, d)
    # Its first rounding keeps about as many digits as the precision holds.
    for p in range(max(d + 1, 8 if kind == "sp" else 16), 45):
        if round_sig(round_sig(dec, p), d) != r:
            return "G near a rounding boundary"
    # gfortran also compares with boundaries 10^m - 0.5*10^(m-d) computed in
    # the value's own precision, which can land on the value itself.
    rel = Decimal(2) ** (-20 if kind == "sp" else -49)
    for m in range(r.adjusted() - 1, r.adjusted() + 3):
        bound = Decimal(10) ** m * (1 - Decimal(5) * Decimal(10) ** (-d - 1))
        if abs(dec - bound) <= rel * bound:
            return "G near a rounding boundary"
    if Decimal("0.1") <= r < Decimal(10) ** d:
        k = r.adjusted() + 1 if r >= 1 else 0
        need = d + 1 + (1 if k == 0 else 0) + (1 if neg else 0)
        if need > w - 4 and not (k == 0 and need - 1 == w - 4):
            return "G with its F part too wide"
    elif abs(r.adjusted() + 1) > 99:
        return "G with a three-digit exponent"
    return None


def sample(rng):
    """(kind, bits, code, w, d) for the sample, in a fixed order."""
    cases = []
    for _ in range(300):
        v = rng.randint(-2**31, 2**31 - 1) >> rng.randint(0, 31)
        cases.append(("int", v & 0xFFFFFFFF, "I", rng.randint(1, 12), 0))
    for kind, nbits, to_bits in (("sp", 32, bits32), ("dp", 64, bits64)):
        maxd = 9 if kind == "sp" else 17
        for n in range(2600):
            code = "F" if n % 2 else "G"
            d = rng.randint(0 if code == "F" else 1, maxd)
            w = rng.randint(max(1, d - 1), d + 12) if code == "F" else rng.randint(d + 3, d + 12)
            pick = rng.random()
            if pick < 0.3:
                # Any finite value of the precision.
                while True:
                    b = rng.getrandbits(nbits)
                    x = f32(b) if kind == "sp" else f64(b)
                    if x == x and abs(x) != float("inf"):
                        break
                if code == "F" and abs(x) > 1e12:
                    x = x / 10 ** rng.randint(6, 30) if abs(x) > 1e30 else x
                    b = to_bits(x)
            elif pick < 0.55:
                # A short decimal, stored to the nearest binary value.
                x = rng.randint(-10**6, 10**6) / 10 ** rng.randint(0, 9)
                b = to_bits(x)
            elif pick < 0.75:
                # An exact tie k/2^m at some decimal position.
                x = (2 * rng.randint(-5000, 5000) + 1) / 2 ** rng.randint(1, 12)
                b = to_bits(x)
            else:
                # Around a G range boundary or a power of ten.
                e = rng.randint(-4, 8)
                base = 10.0 ** e * (1 - 0.5 * 10.0 ** -rng.randint(1, maxd))
                b = to_bits(base) + rng.randint(-2, 2)
                if rng.random() < 0.5:
                    b |= 1 << (nbits - 1)
            cases.append((kind, b, code, w, d))
    return cases


def main():
    rng = random.Random(20240611)
    cases = sample(rng)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "cases.f90")
        exe = os.path.join(tmp, "cases")
        with open(src, "w") as f:
            f.write(FORTRAN)
        subprocess.run(["gfortran", "-O0", src, "-o", exe], check=True)
        lines = []
        for kind, b, code, w, d in cases:
            signed = b - (1 << 32) if kind in ("int", "sp") and b >= 1 << 31 else b
            if kind == "dp" and b >= 1 << 63:
                signed = b - (1 << 64)
            fmt = f"({code.lower()}{w})" if code == "I" else f"({code.lower()}{w}.{d})"
            lines.append(f"{kind} {signed} '{fmt}' {w}")
        run = subprocess.run([exe], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    outputs = run.stdout.split("\n")
    skipped = {}
    rows = []
    for (kind, b, code, w, d), out in zip(cases, outputs):
        reason = departs(kind, b, code, w, d)
        if reason:
            skipped[reason] = skipped.get(reason, 0) + 1
            continue
        assert out.startswith("[") and out.endswith("]"), out
        record = out[1:-1]
        fmt = f"({code.lower()}{w})" if code == "I" else f"({code.lower()}{w}.{d})"
        if kind == "int":
            value, dec = f"i:{b - (1 << 32) if b >= 1 << 31 else b}", ""
        elif kind == "sp":
            value, dec = f"s:0x{b:08x}", repr(f32(b))
        else:
            value, dec = f"d:0x{b:016x}", repr(f64(b))
        rows.append(f"{kind}\t{value}\t{fmt}\t{record}|\t{dec}")
    with open(OUT, "w") as f:
        f.write("kind\tvalues\tformat\texpected\tdecimal\n")
        f.write("\n".join(rows) + "\n")
    print(f"{len(rows)} cases written to {OUT}; left out: {skipped}", file=sys.stderr)


if __name__ == "__main__":
    main()
