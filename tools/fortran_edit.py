"""Fortran-style edit descriptors for the generator scripts of tools/.

Numbers are rounded on their exact binary value, to nearest with ties to
even, as the record formatter does; single-precision values are passed as
numpy.float32 (or a Python float holding one exactly).
"""
from decimal import Decimal, ROUND_HALF_EVEN
import math


def _exact(x):
    return Decimal(float(x))


def _fit(s, w):
    return s.rjust(w) if len(s) <= w else "*" * w


def _special(x, w):
    """The field of a NaN or an infinity, else None."""
    if math.isnan(x):
        return "NaN".rjust(w)
    if math.isinf(x):
        return ("+Inf" if x > 0 else "-Inf").rjust(w)
    return None


def edit_i(n, w):
    return _fit(str(int(n)), w)


def edit_f(x, w, d):
    x = float(x)
    if _special(x, w):
        return _special(x, w)
    q = _exact(x).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_EVEN)
    neg = x < 0 or (x == 0 and math.copysign(1.0, x) < 0)
    mag = format(abs(q), "f")
    if d == 0:
        mag = mag.split(".")[0] + "."
    s = ("-" if neg else "") + mag
    if len(s) == w + 1 and mag.startswith("0."):
        s = ("-" if neg else "") + mag[1:]
    return _fit(s, w)


def edit_e(x, w, d):
    """0.ddddE+ee, right-aligned."""
    x = float(x)
    if _special(x, w):
        return _special(x, w)
    if x == 0:
        s = "0." + "0" * d + "E+00"
        return _fit(s, w)
    e = _exact(abs(x))
    exp = e.adjusted() + 1
    mant = (e.scaleb(-exp)).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_EVEN)
    if mant >= 1:
        exp += 1
        mant = (e.scaleb(-exp)).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_EVEN)
    digits = format(mant, "f")
    sign = "-" if x < 0 else ""
    es = "E" + ("-" if exp < 0 else "+") + str(abs(exp)).zfill(2) if abs(exp) <= 99 else ("-" if exp < 0 else "+") + str(abs(exp)).zfill(3)
    s = sign + digits + es
    return _fit(s, w)


def edit_g(x, w, d):
    xf = float(x)
    if math.isnan(xf) or math.isinf(xf):
        return edit_f(xf, w, d)
    if xf == 0:
        return edit_f(xf, w - 4, d - 1) + "    "
    a = abs(xf)
    lo = Decimal("0.1") - Decimal(5).scaleb(-d - 2)
    hi = Decimal(10) ** d - Decimal("0.5")
    e = _exact(a)
    if lo <= e < hi:
        # k: digits before the point of |x| rounded to d significant digits
        r = e.quantize(Decimal(1).scaleb(e.adjusted() - d + 1), rounding=ROUND_HALF_EVEN)
        k = 0 if r < 1 else len(str(int(r)))
        return edit_f(xf, w - 4, d - k) + "    "
    return edit_e(xf, w, d)
