#!/usr/bin/env python3
"""Second, separate computation of the expert rating for the fixture of
golden_rating_test.cpp, written from the written rules of the analysis engine and
sharing no code with it. Its printed values are pasted into that test.

Arithmetic as the engine defines it: Python floats are IEEE doubles; f32() rounds to a
32-bit float wherever a value is stored or carried to the next day.

Run: python3 tests/analysis/reference_rating.py
"""
import struct

N = 166


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def trunc16(x):
    v = int(x)  # toward zero
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


# ---- the fixture: 130 records on consecutive trading days ---------------------------
RECORDS = 130
BLANK_AT = 97   # record index holding a record of spaces
ZERO_AT = 60    # record index holding zeros (a day without data)


def fixture():
    """(high, low, close) in eighths and volume, per record. Same generator as the test."""
    seed = 20240611
    close8 = 160
    rows = []
    for j in range(RECORDS):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        r = seed >> 8
        close8 += (r % 11) - 5
        if j >= RECORDS - 6:
            close8 += 6  # a late rally
        if close8 < 40:
            close8 = 40
        up = (r >> 4) % 6
        down = (r >> 7) % 6
        volume = 400 + (r >> 10) % 2600
        if j == RECORDS - 1:
            volume = 9000
        rows.append((close8 + up, close8 - down, close8, volume))
    return rows


def price(eighths):
    # The file stores integer part and ten-thousandths; the reader gives
    # float(integer + fraction / 10000).
    t = int(eighths / 8)
    f = int((eighths / 8 - t) * 10000)
    return f32(t + f / 10000.0)


def window():
    rows = fixture()
    recs = []
    for j, (h, l, c, v) in enumerate(rows):
        if j == ZERO_AT:
            recs.append(None)
        elif j == BLANK_AT:
            recs.append((0.0, 0.0, 0.0, 0))  # a blank record keeps its place with zeros
        else:
            recs.append((price(h), price(l), price(c), v))
    days = [r for r in recs if r is not None]  # empty days are no positions
    days = days[-N:]
    pad = [(0.0, 0.0, 0.0, 0)] * (N - len(days))
    w = pad + days
    return ([x[0] for x in w], [x[1] for x in w], [x[2] for x in w], [x[3] for x in w])


def trend_state_of(v, dv, p):
    if v < 0:
        nv = trunc16(-v)
        if dv < v:
            raw = 4
        elif dv < 0:
            raw = 5
        elif dv < nv:
            raw = 6
        else:
            raw = 1
    else:
        if dv > v:
            raw = 1
        elif dv > 0:
            raw = 2
        else:
            ndv = trunc16(-dv)
            if ndv < 0.3 * v:
                raw = 2
            elif ndv < v:
                raw = 3
            else:
                raw = 4
    if raw == 2 and p in (4, 5):
        return 6
    if raw == 2 and p == 6:
        return 1
    if raw == 3 and p in (4, 5):
        return 5
    if raw == 3 and p == 6:
        return 4
    if raw == 5 and p in (1, 2, 3):
        return 4
    if raw == 6 and p in (1, 2):
        return 2
    if raw == 6 and p == 3:
        return 1
    return raw


def indicators(high, low, close, volume):
    H = {}
    e18 = [0.0] * N; e7 = [0.0] * N; e4 = [0.0] * N
    cp = [0.0] * N; hp = [0.0] * N; lp = [0.0] * N; ph = [0.0] * N
    vel = [0] * N; dv = [0] * N; ts = [0] * N
    e18[0] = e7[0] = e4[0] = close[1]
    ts[0] = 1
    i = 1
    while i <= 165 and close[i] <= 0:
        nxt = close[i + 1] if i + 1 <= 165 else 0.0
        e18[i] = e7[i] = e4[i] = nxt
        ts[i] = 1
        i += 1
    while i <= 165:
        if close[i] <= 0:
            e18[i], e7[i], e4[i] = e18[i - 1], e7[i - 1], e4[i - 1]
            vel[i], dv[i], ts[i], ph[i] = vel[i - 1], dv[i - 1], ts[i - 1], ph[i - 1]
        else:
            e18[i] = f32(e18[i - 1] * 0.82 + close[i] * 0.18)
            e7[i] = f32(e7[i - 1] * 0.9275 + close[i] * 0.0725)
            e4[i] = f32(e4[i - 1] * 0.96 + close[i] * 0.04)
            cp[i] = f32(close[i] / e7[i] * 100)
            hp[i] = f32(high[i] / e7[i] * 100)
            lp[i] = f32(low[i] / e7[i] * 100)
            ph[i] = f32((e18[i] / e4[i] - 1) * 100)
            vel[i] = trunc16((e7[i] - e7[i - 1]) / e7[i] * 10000)
            dv[i] = trunc16(vel[i] - vel[i - 1])
            ts[i] = trend_state_of(vel[i], dv[i], ts[i - 1])
        i += 1
    H.update(esa18=e18, esa7=e7, esa4=e4, close_pct=cp, phase=ph, trend_state=ts)

    # limits: the tenth largest high percentage and tenth smallest low percentage
    highs = sorted([hp[k] for k in range(20, 166) if hp[k] > 0], reverse=True)
    lows = sorted([lp[k] for k in range(20, 166) if lp[k] > 0])
    h10 = highs[9] if len(highs) >= 10 else 0.0
    l10 = lows[9] if len(lows) >= 10 else 200.0
    H['up_limit_pct'] = trunc16(h10 + 0.5)
    H['dn_limit_pct'] = trunc16(l10)

    # accumulation
    vesa = [0.0] * N; acc = [0.0] * N; M = [0.0] * N
    E = f32(volume[0])
    sm = 0.0; sv = 0.0
    for i in range(N):
        if volume[i] > 0:
            vesa[i] = f32(volume[i] * 0.095 + (1 - 0.095) * E)
        else:
            vesa[i] = E
        E = vesa[i]
        if high[i] > 0 and low[i] > 0:
            rng = high[i] - low[i]
            loc = (2 * close[i] - low[i] - high[i]) / rng if rng > 0 else 0.0
            M[i] = f32(volume[i] * loc)
            if i < 21:
                sm = f32(sm + M[i]); sv = f32(sv + volume[i])
            else:
                sm = f32(sm + M[i] - M[i - 21]); sv = f32(sv + volume[i] - volume[i - 21])
            acc[i] = f32(sm / sv * 100) if sv > 0 else 0.0
    H.update(volume_esa=vesa, accumulation_pct=acc)

    # stochastic, by its plain definition
    st = [0.0] * N
    for i in range(1, N):
        lo = max(0, i - 20)
        hh = max(high[lo:i + 1]); ll = min(low[lo:i + 1])
        st[i] = f32((close[i] - ll) / (hh - ll) * 100) if hh > ll else 0.0
    H['stochastic'] = st

    # on-balance volume
    obv = [0.0] * N; oh = [0.0] * N; ol = [0.0] * N
    Q = [0.0] * N
    O = 1000.0; S = 0.0; V = 1.0; X = 1000.0; Nn = 1000.0
    oh[0] = ol[0] = 1000.0
    for i in range(1, N):
        if close[i] > 0:
            if close[i - 1] < close[i]:
                q = f32(volume[i])
            elif close[i - 1] > close[i]:
                q = f32(-volume[i])
            else:
                q = 0.0
            if q != 0:
                q = f32(q / 1000)
            Q[i] = q
            if i < 22:
                S = f32(S + q); V = f32(V + volume[i])
            else:
                S = f32(S + q - Q[i - 21]); V = f32(V + volume[i] - volume[i - 21])
            O = f32(O + q)
            obv[i] = O
            if i <= 20:
                X = Nn = O
                oh[i] = ol[i] = O
            else:
                if O > X:
                    X = O; oh[i] = O
                else:
                    oh[i] = oh[i - 1]
                if O < Nn:
                    Nn = O; ol[i] = O
                else:
                    ol[i] = ol[i - 1]
        else:
            obv[i] = O; oh[i] = oh[i - 1]; ol[i] = ol[i - 1]
    H.update(obv=obv, obv_high=oh, obv_low=ol)

    # running extremes
    hh = [0.0] * N; ll = [0.0] * N
    rh = high[20]; rl = low[20]
    hh[20] = rh; ll[20] = rl
    for i in range(21, N):
        if high[i] > rh:
            rh = high[i]
        if low[i] > 0 and low[i] < rl:
            rl = low[i]
        hh[i] = rh; ll[i] = rl
    H.update(highest_high=hh, lowest_low=ll)
    H.update(high=high, low=low, close=close, volume=volume)
    return H


def highest(x, t):
    return all(not (x[t - k] > x[t]) for k in range(1, 21) if t - k > 0)


def lowest(x, t):
    return all(not (x[t - k] < x[t]) for k in range(1, 21) if t - k > 0)


ONE = (1.0, 1.0, 1.0)


def L(a, b, c):
    return (f32(a), f32(b), f32(c))


def rules(H, t):
    c = H['close']; hi = H['high']; lo = H['low']; v = H['volume']
    out = []
    ts = H['trend_state'][t]
    out.append({1: L(.5, .4, .2), 2: L(.3, .5, .4), 3: L(.2, .4, .6), 4: L(.2, .4, .6),
                5: L(.4, .5, .3), 6: L(.6, .5, .3)}.get(ts, ONE))
    for name in ('esa7', 'esa4', 'esa18'):
        a = H[name]; r = ONE
        if a[t] <= c[t] and a[t - 1] > c[t - 1]:
            r = L(.7, .5, .3)
        if a[t] >= c[t] and a[t - 1] < c[t - 1]:
            r = L(.3, .5, .7)
        out.append(r)
    ve = H['volume_esa']
    rising = ve[t - 3] < ve[t - 2] < ve[t - 1] < ve[t]
    r = ONE
    if c[t - 3] <= c[t - 2] <= c[t - 1] <= c[t] and rising:
        r = L(.7, .5, .3)
    if c[t - 3] >= c[t - 2] >= c[t - 1] >= c[t] and rising:
        r = L(.3, .5, .7)
    out.append(r)
    cp = H['close_pct']; r = ONE
    if all(cp[k] >= H['up_limit_pct'] for k in range(t - 3, t + 1)):
        r = L(.6, .3, .1)
    if all(cp[k] <= H['dn_limit_pct'] for k in range(t - 3, t + 1)):
        r = L(.1, .3, .6)
    out.append(r)
    s = H['stochastic']; p = H['phase']; r = ONE
    if s[t] >= 20 and s[t - 1] < 20 and p[t - 1] < p[t]:
        r = L(.7, .2, .1)
    if s[t] <= 80 and s[t - 1] > 80 and p[t - 1] > p[t]:
        r = L(.1, .2, .7)
    out.append(r)
    r = ONE
    if lo[t] > hi[t - 1] + 0.25:
        r = L(.7, .15, .15)
    if hi[t] < lo[t - 1] - 0.25:
        r = L(.15, .15, .7)
    out.append(r)
    obv = H['obv']
    if lowest(c, t) and not lowest(obv, t):
        out.append(L(.9, .07, .03))
    elif highest(c, t) and not highest(obv, t):
        out.append(L(.03, .07, .9))
    else:
        out.append(ONE)
    for name in ('accumulation_pct', 'phase'):
        x = H[name]
        if lowest(c, t) and x[t] > 0:
            out.append(L(.9, .07, .03))
        elif highest(c, t) and x[t] < 0:
            out.append(L(.03, .07, .9))
        else:
            out.append(ONE)
    hh = H['highest_high']; ll = H['lowest_low']; oh = H['obv_high']; ol = H['obv_low']
    r = ONE
    if lo[t] == ll[t] and obv[t] > ol[t]:
        r = L(.7, .15, .15)
    if hi[t] == hh[t] and obv[t] < oh[t]:
        r = L(.15, .15, .7)
    out.append(r)
    r = ONE
    if hi[t] == hh[t] and v[t] > 2 * ve[t]:
        r = L(.7, .15, .15)
    if lo[t] == ll[t] and v[t] > 2 * ve[t]:
        r = L(.15, .15, .7)
    out.append(r)
    r = ONE
    if hi[t] < hh[t] and obv[t] == oh[t]:
        r = L(.7, .15, .15)
    if lo[t] > ll[t] and obv[t] == ol[t]:
        r = L(.15, .15, .7)
    out.append(r)
    r = ONE
    if p[t - 2] < p[t - 1] < p[t]:
        r = L(.7, .2, .1)
    if p[t - 2] > p[t - 1] > p[t]:
        r = L(.1, .2, .7)
    out.append(r)
    return out


def combine(a, post):
    d = f32(a[0] * post[0] + a[1] * post[1] + a[2] * post[2])
    return (f32(a[0] * post[0] / d), f32(a[1] * post[1] / d), f32(a[2] * post[2] / d))


def rate(H, t):
    post = (f32(0.33), f32(0.34), f32(0.33))
    lik = rules(H, t)
    for a in lik:
        post = combine(a, post)
    return lik, post


if __name__ == '__main__':
    import sys
    high, low, close, volume = window()
    H = indicators(high, low, close, volume)
    if len(sys.argv) > 1 and sys.argv[1] == 'scan':
        for t in range(21, 166):
            lik, post = rate(H, t)
            fired = [k + 1 for k, a in enumerate(lik) if a != ONE]
            print(t, len(fired), fired, round(post[0] * 100), round(post[2] * 100))
        sys.exit(0)
    days = [int(a) for a in sys.argv[1:]] or [165]
    for t in days:
        lik, post = rate(H, t)
        print('day %d: limits %d %d' % (t, H['up_limit_pct'], H['dn_limit_pct']))
        for k, a in enumerate(lik):
            print('  {%.9g, %.9g, %.9g},  // rule %d' % (a[0], a[1], a[2], k + 1))
        print('  posterior {%.9g, %.9g, %.9g}' % post)
