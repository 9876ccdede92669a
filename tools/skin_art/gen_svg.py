#!/usr/bin/env python3
"""Writes the SVG source of every skin picture into src/ (one file per picture).

This script is the drawing: each piece is one function below, named after the file it makes.
render.sh runs it, then rasterises src/ into the skin. Coordinates are pixels at 1x; strokes
that must stay crisp sit on half pixels.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- palette ---------------------------------------------------------------------------------

NAVY_TOP = "#101B36"
NAVY_BOTTOM = "#1B2B52"
SURFACE = "#1E2638"
SURFACE_TITLE = "#232C40"
SURFACE_BORDER = "#2E3850"
FIELD = "#141929"
FIELD_BORDER = "#4F5156"
FIELD_HOT = "#BCBDBF"
FIELD_OFF = "#3A3F4B"
TEXT_SECONDARY = "#BFBFC2"
ACCENT = "#F4C51C"
ERROR = "#E5484D"
OK_GREEN = "#2EB67D"
DISABLED = "#4A5063"
TRACK = "#2A3550"
GLYPH = "#FFFFFF"
GLYPH_OPACITY = 0.85
INK = "#131313"

# Button faces: (top, bottom, border, highlight opacity).
YELLOW = {
    "normal": ("#FFD84D", "#F2B712", "#D79E00", 0.35),
    "hot": ("#FFE27A", "#F8C21E", "#DDA408", 0.40),
    "pushed": ("#F0BE22", "#E3A80C", "#C48D00", 0.0),
    "disabled": (DISABLED, DISABLED, "#555B6F", 0.0),
}
LIGHT = {
    "normal": ("#E9EBF0", "#D5D9E2", "#B9BFCC", 0.60),
    "hot": ("#F5F6F9", "#E1E5EC", "#C4CAD6", 0.70),
    "pushed": ("#D2D6DF", "#C8CDD7", "#A8AFBE", 0.0),
    "disabled": (DISABLED, DISABLED, "#555B6F", 0.0),
}
STATES = ("normal", "hot", "pushed", "disabled")

# ---- helpers ---------------------------------------------------------------------------------


class Ids:
    """Unique ids for gradients and filters inside one document."""

    def __init__(self):
        self.n = 0

    def __call__(self, stem):
        self.n += 1
        return f"{stem}{self.n}"


def f(v):
    """A number as short SVG text."""
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def doc(w, h, body, defs=""):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
        + (f"<defs>\n{defs}</defs>\n" if defs else "")
        + body
        + "</svg>\n"
    )


def vgrad(gid, stops, x1=0, y1=0, x2=0, y2=1, units=""):
    u = f' gradientUnits="{units}"' if units else ""
    s = "".join(
        f'<stop offset="{f(o)}" stop-color="{c}"' + (f' stop-opacity="{f(a)}"' if a != 1 else "") + "/>"
        for o, c, a in stops
    )
    return f'<linearGradient id="{gid}" x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}"{u}>{s}</linearGradient>\n'


def rrect(x, y, w, h, r, extra=""):
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" {extra}/>\n'


def button_face(ids, x, w, h, r, face):
    """A button in a cell at x: gradient face, 1 px border, a fading highlight along the top."""
    top, bottom, border, shine = face
    defs = ""
    body = ""
    g = ids("face")
    defs += vgrad(g, [(0, top, 1), (1, bottom, 1)])
    body += rrect(x + 0.5, 0.5, w - 1, h - 1, r - 0.5, f'fill="url(#{g})" stroke="{border}" stroke-width="1"')
    if shine > 0:
        s = ids("shine")
        defs += vgrad(s, [(0, "#FFFFFF", shine), (0.45, "#FFFFFF", 0)], units="userSpaceOnUse", y1=1, y2=h)
        body += rrect(x + 1.5, 1.5, w - 3, h - 3, max(r - 1.5, 0), f'fill="none" stroke="url(#{s})" stroke-width="1"')
    elif top != bottom:
        # Pushed: the light leaves, a faint inner shade takes its place.
        s = ids("shade")
        defs += vgrad(s, [(0, "#000000", 0.14), (0.3, "#000000", 0)], units="userSpaceOnUse", y1=1, y2=h)
        body += rrect(x + 1.5, 1.5, w - 3, h - 3, max(r - 1.5, 0), f'fill="none" stroke="url(#{s})" stroke-width="1"')
    return defs, body


def button_strip(w, h, r, faces, states=STATES):
    ids = Ids()
    defs = body = ""
    for i, state in enumerate(states):
        d, b = button_face(ids, i * w, w, h, r, faces[state])
        defs += d
        body += b
    return doc(w * len(states), h, body, defs)


def glyph_group(inner, opacity=GLYPH_OPACITY, color=GLYPH, width=1.5, cap="square", join="miter"):
    return (
        f'<g fill="none" stroke="{color}" stroke-opacity="{f(opacity)}" stroke-width="{f(width)}" '
        f'stroke-linecap="{cap}" stroke-linejoin="{join}">\n{inner}</g>\n'
    )


def circle_union(circles, base=None):
    """A cloud: circles (cx, cy, r) over an optional flat-bottomed base rounded rectangle."""
    out = ""
    if base:
        x, y, w, h, r = base
        out += rrect(x, y, w, h, r)
    for cx, cy, r in circles:
        out += f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"/>\n'
    return out


def cloud_shape(x, y, w):
    """The product's cloud, flat-bottomed, w wide with its top-left at (x, y); height is 0.64 w."""
    k = w / 44.0
    circles = [(x + 15 * k, y + 17 * k, 9 * k), (x + 26 * k, y + 12 * k, 12 * k), (x + 35 * k, y + 19.5 * k, 8.5 * k)]
    base = (x + 1 * k, y + 17 * k, 42 * k, 11 * k, 5.5 * k)
    return circle_union(circles, base)


def cloud_bank(x, base, puffs):
    """A wide cloud resting on the line y = base: puffs (offset from x, radius) along it."""
    out = ""
    for dx, r in puffs:
        out += f'<circle cx="{f(x + dx)}" cy="{f(base - r * 0.55)}" r="{f(r)}"/>\n'
    left = x + puffs[0][0] - puffs[0][1] * 0.3
    right = x + puffs[-1][0] + puffs[-1][1] * 0.3
    top = base - min(r for _, r in puffs) * 0.9
    out += f'<rect x="{f(left)}" y="{f(top)}" width="{f(right - left)}" height="{f(60)}"/>\n'
    return out


# ---- word mark -------------------------------------------------------------------------------


class WordMark:
    """Geometric capitals drawn as strokes; flat terminals come from clipping to the cap band."""

    def __init__(self, top, cap, stroke):
        self.t = top
        self.h = cap
        self.b = top + cap
        self.s = stroke

    def _poly(self, pts):
        return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in pts)

    def _extend(self, p, q, dy):
        """Point on line p->q continued past q until it is dy further in y."""
        (x1, y1), (x2, y2) = p, q
        t = (y2 - y1 + dy) / (y2 - y1)
        return (x1 + (x2 - x1) * t, y1 + (y2 - y1) * t)

    def letter(self, ch, x):
        """Returns (clipped path data, unclipped path data, advance)."""
        t, b, h, s = self.t, self.b, self.h, self.s
        e = 10  # overshoot cut away by the cap-band clip
        hs = s / 2
        if ch == "N":
            w = 0.74 * h
            return self._poly([(x + hs, b + e), (x + hs, t), (x + w - hs, b), (x + w - hs, t - e)]), "", w
        if ch == "I":
            return f"M{f(x + hs)},{f(t - e)} V{f(b + e)}", "", s
        if ch == "M":
            w = 0.96 * h
            return self._poly([(x + hs, b + e), (x + hs, t), (x + w / 2, b), (x + w - hs, t), (x + w - hs, b + e)]), "", w
        if ch in "BR":
            w = 0.66 * h if ch == "B" else 0.68 * h
            yt = t + hs
            ym = t + 0.47 * h if ch == "B" else t + 0.54 * h
            yb = b - hs
            ru = (ym - yt) / 2
            xu = x + w - hs - ru - (0.8 if ch == "B" else 0)
            d = f"M{f(x + hs)},{f(t - e)} V{f(b + e)} "
            d += f"M{f(x + hs)},{f(yt)} H{f(xu)} A{f(ru)},{f(ru)} 0 0 1 {f(xu)},{f(ym)} H{f(x + hs)} "
            if ch == "B":
                rl = (yb - ym) / 2
                xl = x + w - hs - rl
                d += f"M{f(x + hs)},{f(ym)} H{f(xl)} A{f(rl)},{f(rl)} 0 0 1 {f(xl)},{f(yb)} H{f(x + hs)}"
            else:
                p = (x + 0.42 * w, ym)
                q = (x + w - hs * 1.05, b)
                d += self._poly([p, self._extend(p, q, e)])
            return d, "", w
        if ch == "A":
            w = 0.86 * h
            apex = (x + w / 2, t)
            tilt = math.atan2(w / 2 - hs, h)
            off = hs / math.cos(tilt)
            fl, fr = (x + off, b), (x + w - off, b)
            d = self._poly([self._extend(apex, fl, e), (apex[0], apex[1] - 0.001), self._extend(apex, fr, e)])
            yc = t + 0.68 * h
            k = (yc - t) / h
            xl = apex[0] + (fl[0] - apex[0]) * k
            xr = apex[0] + (fr[0] - apex[0]) * k
            d += f" M{f(xl)},{f(yc)} H{f(xr)}"
            return d, "", w
        if ch == "O":
            w = h + 1.2
            r = (h + 1.2) / 2 - hs
            cx, cy = x + w / 2, (t + b) / 2
            return "", f"M{f(cx - r)},{f(cy)} A{f(r)},{f(r)} 0 1 1 {f(cx + r)},{f(cy)} A{f(r)},{f(r)} 0 1 1 {f(cx - r)},{f(cy)} Z", w
        if ch == "9":
            ro = 0.37 * h
            w = 2 * ro
            r = ro - hs
            cx, cy = x + ro, t + ro - 0.4
            ring = f"M{f(cx - r)},{f(cy)} A{f(r)},{f(r)} 0 1 1 {f(cx + r)},{f(cy)} A{f(r)},{f(r)} 0 1 1 {f(cx - r)},{f(cy)} Z"
            p = (cx + r * math.cos(0.3), cy + r * math.sin(0.3))
            q = (x + 0.38 * w, b)
            leg = self._poly([p, self._extend(p, q, e)])
            return leg, ring, w
        raise ValueError(ch)

    def word(self, text, x, tracking, kern=None):
        """Path data (clipped, free) for text starting at x, and the end x."""
        kern = kern or {}
        clipped = free = ""
        prev = None
        for ch in text:
            if prev is not None:
                x += tracking + kern.get(prev + ch, 0)
            c, u, w = self.letter(ch, x)
            clipped += c + " "
            free += u + " "
            x += w
            prev = ch
        return clipped.strip(), free.strip(), x

    def width(self, text, tracking, kern=None):
        return self.word(text, 0, tracking, kern)[2]


KERN = {"MB": 0.3, "BA": -1.6, "AR": -1.6, "RO": -0.6, "NI": 0.4, "IM": 0.4}


def logo(width, with_nine):
    """The word mark with its cloud, centred in a width x 64 transparent picture."""
    ids = Ids()
    cap, stroke, tracking = 27, 4.6, 6.4
    top = 32 - cap / 2
    wm = WordMark(top, cap, stroke)
    cloud_w = 44
    gap = 14
    text_w = wm.width("NIMBARO", tracking, KERN)
    nine_gap = 13
    nine_w = 2 * 0.37 * cap
    total = cloud_w + gap + text_w + ((nine_gap + nine_w) if with_nine else 0)
    x0 = round((width - total) / 2)
    cloud_h = cloud_w * 28 / 44
    cloud_y = wm.b - cloud_h + 0.2
    clipped, free, end = wm.word("NIMBARO", x0 + cloud_w + gap, tracking, KERN)

    band = ids("band")
    shade = ids("shade")
    cloud_fill = ids("cloud")
    defs = f'<clipPath id="{band}"><rect x="0" y="{f(wm.t)}" width="{width}" height="{f(cap)}"/></clipPath>\n'
    defs += (
        f'<filter id="{shade}" x="-10%" y="-40%" width="120%" height="180%">'
        '<feGaussianBlur in="SourceAlpha" stdDeviation="1.6"/><feOffset dy="1.2" result="b"/>'
        '<feComponentTransfer><feFuncA type="linear" slope="0.35"/></feComponentTransfer>'
        '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>\n'
    )
    defs += vgrad(cloud_fill, [(0, "#FFFFFF", 1), (1, "#D3DEF5", 1)], units="userSpaceOnUse",
                  y1=cloud_y, y2=cloud_y + cloud_h)
    stroke_attr = f'fill="none" stroke="#FFFFFF" stroke-width="{f(stroke)}" stroke-linejoin="miter" stroke-miterlimit="30"'
    body = f'<g filter="url(#{shade})">\n'
    body += f'<g fill="url(#{cloud_fill})">\n{cloud_shape(x0, cloud_y, cloud_w)}</g>\n'
    body += f'<path d="{clipped}" clip-path="url(#{band})" {stroke_attr}/>\n'
    body += f'<path d="{free}" {stroke_attr}/>\n'
    if with_nine:
        nine_clipped, nine_free, _ = wm.word("9", end + nine_gap, tracking)
        yellow = f'fill="none" stroke="{ACCENT}" stroke-width="{f(stroke)}" stroke-linejoin="miter"'
        body += f'<path d="{nine_clipped}" clip-path="url(#{band})" {yellow}/>\n'
        body += f'<path d="{nine_free}" {yellow}/>\n'
    body += "</g>\n"
    return doc(width, 64, body, defs)


# ---- pieces ----------------------------------------------------------------------------------

PIECES = {}


def piece(path):
    def register(fn):
        PIECES[path] = fn
        return fn

    return register


@piece("root_back.png")
def root_back():
    w, h = 640, 400
    defs = vgrad("bg", [(0, NAVY_TOP, 1), (1, NAVY_BOTTOM, 1)], x1=0, y1=0, x2=1, y2=1)
    defs += (
        '<radialGradient id="glow" cx="320" cy="144" r="250" gradientUnits="userSpaceOnUse" '
        'gradientTransform="translate(320 144) scale(1 0.62) translate(-320 -144)">'
        # A Gaussian fall-off in stops: a straight ramp shows its knee as a ring.
        + "".join(
            f'<stop offset="{f(t / 8)}" stop-color="#FFFFFF" stop-opacity="{f(0.075 * math.exp(-4 * (t / 8) ** 2))}"/>'
            for t in range(9)
        )
        + '</radialGradient>\n'
    )
    defs += (
        '<radialGradient id="corner" cx="640" cy="400" r="420" gradientUnits="userSpaceOnUse">'
        '<stop offset="0" stop-color="#3A5CB8" stop-opacity="0.16"/>'
        '<stop offset="1" stop-color="#3A5CB8" stop-opacity="0"/></radialGradient>\n'
    )
    defs += '<filter id="soft" x="-5%" y="-20%" width="110%" height="140%"><feGaussianBlur stdDeviation="1.2"/></filter>\n'
    body = f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
    body += f'<rect width="{w}" height="{h}" fill="url(#corner)"/>\n'
    body += f'<rect width="{w}" height="{h}" fill="url(#glow)"/>\n'
    # Low clouds along the bottom edge, the back one wider and fainter.
    # Group opacity, not fill opacity: overlapping puffs must read as one silhouette.
    back = cloud_bank(-40, 392, [(0, 34), (46, 50), (104, 40), (150, 28)]) + cloud_bank(
        360, 388, [(0, 30), (50, 46), (112, 62), (180, 44), (236, 34), (280, 26)])
    front = cloud_bank(120, 404, [(0, 26), (40, 40), (92, 52), (150, 36), (196, 26)]) + cloud_bank(
        470, 408, [(0, 30), (52, 44), (108, 34), (156, 30)])
    body += f'<g fill="#8FA8E8" opacity="0.05" filter="url(#soft)">\n{back}</g>\n'
    body += f'<g fill="#C9D6F7" opacity="0.055" filter="url(#soft)">\n{front}</g>\n'
    return doc(w, h, body, defs)


@piece("bg_logo.png")
def bg_logo():
    return logo(300, False)


@piece("bg_logo9.png")
def bg_logo9():
    return logo(340, True)


@piece("btn_login.png")
def btn_login():
    # Cut with a 20 px nine-grid, so the cap must fit in 20 px.
    return button_strip(60, 44, 20, YELLOW)


@piece("btn_sure_big.png")
def btn_sure_big():
    return button_strip(140, 32, 16, YELLOW)


@piece("button_box_hot.png")
def button_box_hot():
    return button_strip(100, 32, 6, YELLOW)


@piece("button_box_cancel.png")
def button_box_cancel():
    return button_strip(100, 32, 6, LIGHT)


@piece("common/btn_bg_default.png")
def btn_bg_default():
    # Stretched with a 6 px nine-grid to any button width.
    return button_strip(20, 28, 6, YELLOW)


@piece("common/btn_bg.png")
def btn_bg():
    return button_strip(20, 28, 6, LIGHT)


def checkbox(selected):
    ids = Ids()
    defs = body = ""
    for i, hot in enumerate((False, True)):
        x = i * 18
        if selected:
            d, b = button_face(ids, x, 18, 18, 4, YELLOW["hot" if hot else "normal"])
            defs += d
            body += b
            body += (
                f'<path d="M{f(x + 4.6)},{f(9.2)} L{f(x + 7.6)},{f(12.2)} L{f(x + 13.4)},{f(6.1)}" fill="none" '
                f'stroke="{INK}" stroke-width="1.9" stroke-linecap="round" stroke-linejoin="round"/>\n'
            )
        else:
            border = "#C9CED8" if hot else "#8A90A0"
            fill = 0.10 if hot else 0.05
            body += rrect(x + 0.5, 0.5, 17, 17, 3.5, f'fill="#FFFFFF" fill-opacity="{f(fill)}" stroke="{border}" stroke-width="1"')
    return doc(36, 18, body, defs)


@piece("checkbox_unselected.png")
def checkbox_unselected():
    return checkbox(False)


@piece("checkbox_selected.png")
def checkbox_selected():
    return checkbox(True)


@piece("progressbar_bg.png")
def progressbar_bg():
    w, h = 580, 10
    defs = vgrad("inner", [(0, "#000000", 0.35), (0.35, "#000000", 0)], units="userSpaceOnUse", y1=0, y2=h)
    defs += f'<clipPath id="track"><rect width="{w}" height="{h}" rx="5"/></clipPath>\n'
    body = rrect(0, 0, w, h, 5, f'fill="{TRACK}"')
    # Inner shadow: the top edge sits a pixel lower than the surface around it.
    body += f'<g clip-path="url(#track)"><rect x="0" y="0" width="{w}" height="{h}" fill="url(#inner)"/>'
    body += rrect(-0.5, 0.5, w + 1, h + 4, 5.5, 'fill="none" stroke="#000000" stroke-opacity="0.25" stroke-width="1"')
    body += "</g>\n"
    body += rrect(0.5, 0.5, w - 1, h - 1, 4.5, 'fill="none" stroke="#FFFFFF" stroke-opacity="0.05" stroke-width="1"')
    return doc(w, h, body, defs)


@piece("progressbar_fg.png")
def progressbar_fg():
    w, h = 580, 10
    defs = vgrad("fill", [(0, "#FFD84D", 1), (1, "#F2B712", 1)])
    defs += vgrad("shine", [(0, "#FFFFFF", 0.45), (0.5, "#FFFFFF", 0)], units="userSpaceOnUse", y1=1, y2=h)
    body = rrect(0, 0, w, h, 5, 'fill="url(#fill)"')
    body += rrect(1.5, 1.5, w - 3, h - 3, 3.5, 'fill="none" stroke="url(#shine)" stroke-width="1"')
    return doc(w, h, body, defs)


PANEL_W, PANEL_H, PANEL_R, TITLE_H = 400, 200, 8, 34


@piece("common/shadow_top.png")
def shadow_top():
    w, h, r = PANEL_W, PANEL_H, PANEL_R
    defs = f'<clipPath id="panel"><rect width="{w}" height="{h}" rx="{r}"/></clipPath>\n'
    defs += vgrad("sheen", [(0, "#FFFFFF", 0.06), (1, "#FFFFFF", 0)], units="userSpaceOnUse", y1=1, y2=TITLE_H)
    body = rrect(0, 0, w, h, r, f'fill="{SURFACE}"')
    body += f'<g clip-path="url(#panel)"><rect width="{w}" height="{TITLE_H}" fill="{SURFACE_TITLE}"/>'
    body += f'<rect y="{TITLE_H}" width="{w}" height="1" fill="#000000" fill-opacity="0.18"/></g>\n'
    body += rrect(0.5, 0.5, w - 1, h - 1, r - 0.5, f'fill="none" stroke="{SURFACE_BORDER}" stroke-width="1"')
    # A hairline of light on the top edge, fading towards the title row's bottom.
    body += rrect(1.5, 1.5, w - 3, h - 3, r - 1.5, 'fill="none" stroke="url(#sheen)" stroke-width="1"')
    return doc(w, h, body, defs)


@piece("common/shadow_bottom.png")
def shadow_bottom():
    # The downloader box: 436 x 236, its panel at 16,16 (400 x 200); the message box stretches the middle.
    w, h = 436, 236
    x, y, pw, ph = 16, 16, PANEL_W, PANEL_H
    defs = (
        '<filter id="wide" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="6"/></filter>\n'
        '<filter id="tight" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="1.5"/></filter>\n'
    )
    body = rrect(x, y + 3, pw, ph, PANEL_R, 'fill="#000000" fill-opacity="0.5" filter="url(#wide)"')
    body += rrect(x, y + 1, pw, ph, PANEL_R, 'fill="#000000" fill-opacity="0.30" filter="url(#tight)"')
    return doc(w, h, body, defs)


@piece("bg_white.png")
def bg_white():
    # Lies over the foot of the licence text; the text fades out under it.
    w, h = 560, 287
    defs = vgrad("fade", [(0, "#F4F4F4", 0), (0.28, "#F4F4F4", 0.92), (0.4, "#F4F4F4", 1), (1, "#F4F4F4", 1)])
    body = rrect(0, 0, w, h, 12, 'fill="url(#fade)"')
    return doc(w, h, body, defs)


@piece("min.png")
def min_glyph():
    # 36 x 34 button, drawn unscaled: a 10 px bar on the button's centre line.
    body = f'<rect x="13" y="16.5" width="10" height="1.5" fill="{GLYPH}" fill-opacity="{f(GLYPH_OPACITY)}"/>\n'
    return doc(36, 34, body)


def cross(cx, cy, half):
    a, b = cx - half, cx + half
    c, d = cy - half, cy + half
    return glyph_group(f'<path d="M{f(a)},{f(c)} L{f(b)},{f(d)} M{f(b)},{f(c)} L{f(a)},{f(d)}"/>\n', cap="butt")


@piece("close.png")
def close_glyph():
    return doc(36, 34, cross(18, 17, 5.2))


@piece("common/close.png")
def close_small():
    # Drawn at 5,5 in a 34 x 34 button: the centre of the button is 12,12 here.
    return doc(24, 24, cross(12, 12, 5.2))


@piece("facebookjoin.png")
def community_glyph():
    # A speech bubble with three dots: the community, not any particular network.
    bubble = (
        "M3.5,1.75 H10.5 A2.25,2.25 0 0 1 12.75,4 V7.75 A2.25,2.25 0 0 1 10.5,10 H6.6 L3.75,12.6 V10 "
        "H3.5 A2.25,2.25 0 0 1 1.25,7.75 V4 A2.25,2.25 0 0 1 3.5,1.75 Z"
    )
    # Dots on pixel corners, so each is a soft 2 x 2 block with a clean pixel between.
    dots = "".join(
        f'<circle cx="{cx}" cy="6" r="1" fill="{GLYPH}" fill-opacity="{f(GLYPH_OPACITY)}"/>\n' for cx in (4, 7, 10)
    )
    return doc(14, 14, glyph_group(f'<path d="{bubble}"/>\n', join="round") + dots)


def chevron(points, w, h, color=GLYPH, opacity=GLYPH_OPACITY):
    d = "M" + " L".join(f"{f(x)},{f(y)}" for x, y in points)
    return doc(w, h, glyph_group(f'<path d="{d}"/>\n', opacity=opacity, color=color, cap="butt"))


@piece("direction_right.png")
def direction_right():
    return chevron([(1.2, 1.2), (5.1, 5.5), (1.2, 9.8)], 6, 11, TEXT_SECONDARY, 1)


@piece("direction_left.png")
def direction_left():
    return chevron([(4.8, 1.2), (0.9, 5.5), (4.8, 9.8)], 6, 11, TEXT_SECONDARY, 1)


@piece("common/combo_dragdown_normal.png")
def combo_down():
    return chevron([(0.8, 0.9), (4.5, 4.1), (8.2, 0.9)], 9, 5)


@piece("common/combo_dragdown_hot.png")
def combo_down_hot():
    return chevron([(0.8, 0.9), (4.5, 4.1), (8.2, 0.9)], 9, 5, opacity=1)


@piece("common/combo_dragup_hot.png")
def combo_up_hot():
    return chevron([(0.8, 4.1), (4.5, 0.9), (8.2, 4.1)], 9, 5, opacity=1)


def round_badge(size, fill_top, fill_bottom, border, mark):
    ids = Ids()
    g = ids("badge")
    s = ids("shine")
    r = size / 2
    defs = vgrad(g, [(0, fill_top, 1), (1, fill_bottom, 1)])
    defs += vgrad(s, [(0, "#FFFFFF", 0.35), (0.5, "#FFFFFF", 0)])
    body = f'<circle cx="{f(r)}" cy="{f(r)}" r="{f(r - 0.5)}" fill="url(#{g})" stroke="{border}" stroke-width="1"/>\n'
    if size >= 32:
        body += f'<circle cx="{f(r)}" cy="{f(r)}" r="{f(r - 1.5)}" fill="none" stroke="url(#{s})" stroke-width="1"/>\n'
    return doc(size, size, body + mark, defs)


def exclamation(size, color):
    k = size / 48.0
    bar_w = 4.6 * k
    body = rrect(size / 2 - bar_w / 2, 11 * k, bar_w, 17.5 * k, bar_w / 2, f'fill="{color}"')
    body += f'<circle cx="{f(size / 2)}" cy="{f(34.6 * k)}" r="{f(2.7 * k)}" fill="{color}"/>\n'
    return body


@piece("common/msg_noice48.png")
def msg_notice():
    return round_badge(48, "#FFD84D", "#F2B712", "#D79E00", exclamation(48, INK))


@piece("common/msg_ok48.png")
def msg_ok():
    check = (
        '<path d="M14.5,24.5 L21,31 L34,17.5" fill="none" stroke="#FFFFFF" stroke-width="4.4" '
        'stroke-linecap="round" stroke-linejoin="round"/>\n'
    )
    return round_badge(48, "#3CC98D", "#27A36E", "#1F8F5F", check)


@piece("error_icon_small.png")
def error_small():
    mark = rrect(7, 3.4, 2, 6.1, 1, 'fill="#FFFFFF"') + '<circle cx="8" cy="11.8" r="1.15" fill="#FFFFFF"/>\n'
    body = f'<circle cx="8" cy="8" r="7.5" fill="{ERROR}"/>\n' + mark
    return doc(16, 16, body)


@piece("error_edit_bg.png")
def error_edit_bg():
    body = rrect(0.5, 0.5, 9, 9, 3.5, f'fill="{FIELD}" stroke="{ERROR}" stroke-width="1"')
    return doc(10, 10, body)


@piece("browse_button.png")
def browse_button():
    frames = [FIELD_BORDER, FIELD_HOT, ACCENT, FIELD_OFF]
    body = ""
    for i, border in enumerate(frames):
        fill = FIELD if i != 3 else "#181D2B"
        body += rrect(i * 28 + 0.5, 0.5, 27, 27, 3.5, f'fill="{fill}" stroke="{border}" stroke-width="1"')
    return doc(112, 28, body)


# Scroll bars of the light licence page: one 16 x 16 cell per state (normal, hot, pushed, disabled) across,
# one row per part down: up, down, vertical thumb, vertical rail, vertical track, then left, right,
# horizontal thumb, horizontal rail, horizontal track. Magenta is transparent through the layout's mask.
SB_CELL = 16
SB_TRACK = "#E4E6EB"
SB_THUMB = {"normal": "#3A4560", "hot": "#56617E", "pushed": "#2C354C", "disabled": "#B3B8C4"}
SB_ARROW = {"normal": "#5C6680", "hot": "#3A4560", "pushed": "#232A3D", "disabled": "#B8BDC8"}


def sb_cell(col, row, content):
    x, y = col * SB_CELL, row * SB_CELL
    return f'<g transform="translate({x} {y})">\n{content}</g>\n'


def sb_track(horizontal):
    edge = '<rect x="0" y="0" width="16" height="1" fill="#D5D9E1"/>' if horizontal else '<rect x="0" y="0" width="1" height="16" fill="#D5D9E1"/>'
    return f'<rect width="16" height="16" fill="{SB_TRACK}"/>{edge}\n'


def sb_button(direction, state):
    pts = {
        "up": [(4.5, 9.6), (8, 6.1), (11.5, 9.6)],
        "down": [(4.5, 6.4), (8, 9.9), (11.5, 6.4)],
        "left": [(9.6, 4.5), (6.1, 8), (9.6, 11.5)],
        "right": [(6.4, 4.5), (9.9, 8), (6.4, 11.5)],
    }[direction]
    d = "M" + " L".join(f"{f(x)},{f(y)}" for x, y in pts)
    hot = state in ("hot", "pushed")
    back = sb_track(direction in ("left", "right"))
    if hot:
        back += '<rect x="2" y="2" width="12" height="12" rx="3" fill="#000000" fill-opacity="0.07"/>\n'
    return back + f'<path d="{d}" fill="none" stroke="{SB_ARROW[state]}" stroke-width="1.5" stroke-linecap="butt"/>\n'


def sb_thumb(horizontal, state):
    # 6 px wide with round ends; the layout keeps 4 px at each end unstretched.
    if horizontal:
        return rrect(0.5, 5, 15, 6, 3, f'fill="{SB_THUMB[state]}"')
    return rrect(5, 0.5, 6, 15, 3, f'fill="{SB_THUMB[state]}"')


@piece("scrollbar.bmp")
def scrollbar():
    body = ""
    for col, state in enumerate(STATES):
        for base, horizontal, first, second in ((0, False, "up", "down"), (5, True, "left", "right")):
            body += sb_cell(col, base, sb_button(first, state))
            body += sb_cell(col, base + 1, sb_button(second, state))
            body += sb_cell(col, base + 2, sb_thumb(horizontal, state))
            body += sb_cell(col, base + 4, sb_track(horizontal))
    return doc(4 * SB_CELL, 10 * SB_CELL, body)


# ---- window icon -----------------------------------------------------------------------------


def icon(size):
    """Navy tile, white cloud, a yellow play mark cut into the cloud's lower right."""
    ids = Ids()
    k = size / 256.0
    small = size <= 16
    if small:
        # Hinted by hand: whole-pixel tile, fewer and larger shapes.
        inset, radius = 0.0, 3.5
        cloud_w, cloud_x, cloud_y = 12.6, 1.6, 3.2
        tri = [(8.3, 8.3), (8.3, 13.7), (13.2, 11.0)]
        knock = 1.1
    else:
        inset, radius = 8 * k, 56 * k
        cloud_w = 180 * k
        cloud_x = (size - cloud_w) / 2
        cloud_y = 62 * k
        tri = [(138 * k, 132 * k), (138 * k, 206 * k), (202 * k, 169 * k)]
        knock = 16 * k
    tile = size - 2 * inset
    g, hl, m, cl, ty = ids("tile"), ids("edge"), ids("knock"), ids("cloud"), ids("tri")
    defs = vgrad(g, [(0, "#2A4588", 1), (0.55, "#1B2B52", 1), (1, "#101B36", 1)], x1=0, y1=0, x2=0.6, y2=1)
    defs += vgrad(hl, [(0, "#FFFFFF", 0.28), (0.35, "#FFFFFF", 0)])
    defs += vgrad(cl, [(0, "#FFFFFF", 1), (1, "#D6E1F7", 1)], units="userSpaceOnUse", y1=cloud_y,
                  y2=cloud_y + cloud_w * 28 / 44)
    defs += vgrad(ty, [(0, "#FFD84D", 1), (1, "#F2B712", 1)])
    tri_d = "M" + " L".join(f"{f(x)},{f(y)}" for x, y in tri) + " Z"
    # The cloud gives way around the triangle, so the two read apart even at 16 px.
    defs += (
        f'<mask id="{m}" maskUnits="userSpaceOnUse" x="0" y="0" width="{size}" height="{size}">'
        f'<rect width="{size}" height="{size}" fill="#FFFFFF"/>'
        f'<path d="{tri_d}" fill="#000000" stroke="#000000" stroke-width="{f(2 * knock)}" stroke-linejoin="round"/></mask>\n'
    )
    body = rrect(inset, inset, tile, tile, radius, f'fill="url(#{g})"')
    if not small:
        line = max(2 * k, 1)
        body += rrect(inset + line / 2, inset + line / 2, tile - line, tile - line, radius - line / 2,
                      f'fill="none" stroke="url(#{hl})" stroke-width="{f(line)}"')
    body += f'<g mask="url(#{m})" fill="url(#{cl})">\n{cloud_shape(cloud_x, cloud_y, cloud_w)}</g>\n'
    body += f'<path d="{tri_d}" fill="url(#{ty})" stroke="url(#{ty})" stroke-width="{f(max(3 * k, 0.6))}" stroke-linejoin="round"/>\n'
    return doc(size, size, body, defs)


for _size in (16, 32, 48, 128, 256):
    PIECES[f"icon_{_size}.png"] = (lambda s: lambda: icon(s))(_size)


def main(argv):
    out = os.path.join(HERE, "src")
    wanted = set(argv[1:])
    for path, fn in PIECES.items():
        if wanted and path not in wanted:
            continue
        target = os.path.join(out, os.path.splitext(path)[0] + ".svg")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        text = fn()
        old = None
        if os.path.exists(target):
            with open(target, encoding="utf-8") as fh:
                old = fh.read()
        if old != text:
            with open(target, "w", encoding="utf-8") as fh:
                fh.write(text)
    # The list render.sh works through: output path, then source.
    with open(os.path.join(out, "pieces.txt"), "w", encoding="utf-8") as fh:
        for path in PIECES:
            fh.write(f"{path} {os.path.splitext(path)[0]}.svg\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
