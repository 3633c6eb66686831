#!/usr/bin/env python3
"""Second, separate computation of a few places of the stock chart of the fixture of
chart_test.cpp, written from the written rules of the chart and sharing no code with it.
Its printed values are pasted into that test.

Arithmetic: Python floats are IEEE doubles; f32() rounds to a 32-bit float wherever a
value is stored or carried to the next day.

Run: python3 tests/graphics/chart_reference.py
"""
import datetime
import math
import struct

DAYS = 264


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def trunc(x):
    return int(x)  # toward zero


# ---- the fixture, by window position (0 the oldest, 263 the market date) -----------
def fixture_day(k):
    """(high, low, close, volume) in sixteenths and hundreds of shares."""
    if k < 20:
        close = 164                        # 10.25 before the range window
    elif k <= 100:
        close = 164 + 2 * (k - 20)         # the rise, 1/8 a day, to 20.25
    elif k < 170:
        close = 324 - (k - 100) * 83 // 70  # the fall to 15 1/16
    else:
        close = 241                        # the flat stretch at 15 1/16
    volume = (2000 + 100 * (k % 3) if k <= 100 else
              3000 + 100 * (k % 4) if k < 170 else 1000 + 50 * (k % 5))
    return f32((close + 4) / 16), f32((close - 4) / 16), f32(close / 16), volume


# Position 30 is Thursday 1 May 2025, so position 24 is Wednesday 23 April.
def dates():
    d = datetime.date(2025, 5, 1)
    out = {30: d}
    k, day = 30, d
    while k < DAYS - 1:
        day += datetime.timedelta(days=1)
        if day.weekday() < 5:
            k += 1
            out[k] = day
    k, day = 30, d
    while k > -16:
        day -= datetime.timedelta(days=1)
        if day.weekday() < 5:
            k -= 1
            out[k] = day
    return out


def main():
    days = dates()
    print('position 24:', days[24], 'position 263 (market date):', days[263],
          'first data date (position -16):', days[-16])
    h = [fixture_day(k) for k in range(DAYS)]
    high = [d[0] for d in h]
    low = [d[1] for d in h]
    close = [d[2] for d in h]

    range_low = min(l for l in low[20:] if l > 0)
    range_high = f32(max(high[20:]) + 0.99)
    scale = (range_high - range_low) / 136
    print('range_low', range_low, 'range_high', range_high, 'scale', scale)

    def row(p):
        return 136 - trunc((p - range_low) / scale)

    def rounded(p):
        return 136 - trunc((p - range_low) / scale + 0.5)

    avg = [0.0] * DAYS
    a = None
    highs, lows = [], []
    for k in range(26, DAYS):
        if close[k] > 0:
            if a is None:
                a = close[k]
            a = f32((1 - 0.071) * a + 0.071 * close[k])
            highs.append(f32(high[k] / a))
            lows.append(f32(low[k] / a))
        avg[k] = a if a is not None else 0.0
    U = sorted(highs, reverse=True)[19] if len(highs) >= 20 else 0.0
    D = sorted(lows)[19] if len(lows) >= 20 else 200.0
    print('U', U, 'D', D)

    k = 200
    x = 2 * k - 47
    print('position', k, 'column', x)
    print('  bar rows', row(high[k]), 'to', row(low[k]), ' close dot row', row(close[k]),
          '(column', x - 1, ')')
    print('  average', avg[k], 'row', rounded(avg[k]), ' bands rows', rounded(avg[k] * U),
          rounded(avg[k] * D))

    # The month line of the dot-matrix printer: the change at position 30.
    print('month letter column at position 30:', trunc((2 * 30 - 44) / 60 * 17.1),
          'LaserJet:', trunc((2 * 30 - 44) / 60 * 7.666))
    # First tick: the reference day is a Wednesday (weekday 2 counting Monday as 0).
    w = days[24].weekday()
    print('first tick column:', 14 - 2 * w if 1 <= w <= 4 else 4)


if __name__ == '__main__':
    main()
