#!/usr/bin/python3
"""Draws the screens' icons and guide pictures into image/ beside this script.

Each icon is a short list of plain shapes in the screens' palette, written as
SVG text or painted into a PNG from the same list (at 8 times the size, then
scaled down, for smooth edges). The setup guide's scale picture and the crop
area animation are painted frame by frame. Needs python3-pil and the CJK font
of fonts-wqy-microhei (both installed by scripts/setup).

Run it again after changing a drawing and commit what it writes:
    /usr/bin/python3 YaloPlugin/resources/draw_artwork.py
"""

import math
import os
import subprocess

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGE = os.path.join(HERE, "image")

# The screens' palette (style sheets of the side panel, the settings window and
# the scale front end).
BLUE = (52, 79, 152)
LIGHT_BLUE = (222, 233, 255)
PALE_BLUE = (217, 230, 255)
PANEL = (247, 250, 255)
GREY = (128, 128, 128)
DARK = (48, 48, 48)
WHITE = (255, 255, 255)
RED = (212, 48, 48)
PINK = (245, 129, 164)
AMBER = (255, 193, 0)
GREEN = (0, 108, 76)
MINT = (1, 177, 134)

SUPERSAMPLE = 8


# ---------------------------------------------------------------------------
# Shapes: tuples shared by the SVG writer and the PNG painter.
#   ("rect", x, y, w, h, radius, fill, stroke, stroke_width)
#   ("circle", cx, cy, r, fill, stroke, stroke_width)
#   ("poly", points, fill)                      filled polygon
#   ("line", points, stroke, stroke_width)      open polyline, round ends
# Colours are RGB tuples or None.
# ---------------------------------------------------------------------------

def hex_colour(c):
    return "none" if c is None else "#%02X%02X%02X" % c


def fmt(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def svg_text(width, height, shapes):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (width, height, width, height)]
    for s in shapes:
        kind = s[0]
        if kind == "rect":
            _, x, y, w, h, r, fill, stroke, sw = s
            out.append('  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
                       % (fmt(x), fmt(y), fmt(w), fmt(h), fmt(r), hex_colour(fill), hex_colour(stroke), fmt(sw)))
        elif kind == "circle":
            _, cx, cy, r, fill, stroke, sw = s
            out.append('  <circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
                       % (fmt(cx), fmt(cy), fmt(r), hex_colour(fill), hex_colour(stroke), fmt(sw)))
        elif kind == "poly":
            _, points, fill = s
            out.append('  <polygon points="%s" fill="%s"/>'
                       % (" ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points), hex_colour(fill)))
        elif kind == "line":
            _, points, stroke, sw = s
            out.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%s" '
                       'stroke-linecap="round" stroke-linejoin="round"/>'
                       % (" ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points), hex_colour(stroke), fmt(sw)))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def paint(draw, shapes, k, dx=0.0, dy=0.0):
    """Paints shapes scaled by k and moved by (dx, dy) (in target pixels)."""
    def p(x, y):
        return ((x + dx) * k, (y + dy) * k)

    for s in shapes:
        kind = s[0]
        if kind == "rect":
            _, x, y, w, h, r, fill, stroke, sw = s
            box = [p(x - sw / 2 if stroke else x, y - sw / 2 if stroke else y),
                   p(x + w + (sw / 2 if stroke else 0), y + h + (sw / 2 if stroke else 0))]
            draw.rounded_rectangle(box, radius=(r + (sw / 2 if stroke else 0)) * k,
                                   fill=fill, outline=stroke, width=int(round(sw * k)) if stroke else 0)
        elif kind == "circle":
            _, cx, cy, r, fill, stroke, sw = s
            grow = sw / 2 if stroke else 0
            box = [p(cx - r - grow, cy - r - grow), p(cx + r + grow, cy + r + grow)]
            draw.ellipse(box, fill=fill, outline=stroke, width=int(round(sw * k)) if stroke else 0)
        elif kind == "poly":
            _, points, fill = s
            draw.polygon([p(x, y) for x, y in points], fill=fill)
        elif kind == "line":
            _, points, stroke, sw = s
            pts = [p(x, y) for x, y in points]
            draw.line(pts, fill=stroke, width=int(round(sw * k)), joint="curve")
            rad = sw * k / 2
            for x, y in pts:
                draw.ellipse([x - rad, y - rad, x + rad, y + rad], fill=stroke)


def shrink(big, width, height):
    """Scales a supersampled RGBA picture down with premultiplied alpha."""
    return big.convert("RGBa").resize((width, height), Image.LANCZOS).convert("RGBA")


def render_png(width, height, shapes, scale=1):
    """The shapes drawn for a (width, height) view box, written scale times larger."""
    k = SUPERSAMPLE * scale
    big = Image.new("RGBA", (width * k, height * k), (0, 0, 0, 0))
    paint(ImageDraw.Draw(big), shapes, k)
    return shrink(big, width * scale, height * scale)


def write_svg(name, width, height, shapes):
    with open(os.path.join(IMAGE, name), "w", encoding="utf-8") as f:
        f.write(svg_text(width, height, shapes))


def write_png(name, image):
    image.save(os.path.join(IMAGE, name), optimize=True)


# ---------------------------------------------------------------------------
# Icons
# ---------------------------------------------------------------------------

def gear(size, colour, hole):
    """A gear of eight teeth filling a size x size box, with a round hole."""
    c = size / 2
    outer, inner = size * 0.47, size * 0.36
    points = []
    teeth = 8
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        half_tooth, half_gap = math.pi / teeth * 0.45, math.pi / teeth * 0.62
        for ang, r in ((a - half_gap, inner), (a - half_tooth, outer), (a + half_tooth, outer),
                       (a + half_gap, inner)):
            points.append((c + r * math.cos(ang), c + r * math.sin(ang)))
    return [("poly", points, colour), ("circle", c, c, size * 0.3, colour, None, 0),
            ("circle", c, c, size * 0.14, hole, None, 0)]


def keyboard(colour, chevron_down=True):
    """A keyboard with a chevron under it, in a 50 x 50 box."""
    shapes = [("rect", 4, 9, 42, 26, 4, None, colour, 3)]
    for row, y in enumerate((15, 22)):
        for col in range(6 if row == 0 else 5):
            x = 10 + col * 5.4 + (2.7 if row else 0)
            shapes.append(("rect", x, y, 3.4, 3.4, 0.8, colour, None, 0))
    shapes.append(("rect", 16, 28.5, 18, 3.2, 1, colour, None, 0))
    if chevron_down:
        shapes.append(("line", [(18, 40), (25, 46), (32, 40)], colour, 3))
    else:
        shapes.append(("line", [(18, 46), (25, 40), (32, 46)], colour, 3))
    return shapes


def resize_grip():
    """Window-size button: a diagonal double arrow in a 35 x 35 box."""
    return [("rect", 1, 1, 33, 33, 8, LIGHT_BLUE, None, 0),
            ("line", [(10, 10), (25, 25)], BLUE, 2.6),
            ("poly", [(8, 8), (17, 8.5), (8.5, 17)], BLUE),
            ("poly", [(27, 27), (18, 26.5), (26.5, 18)], BLUE),
            ("line", [(7, 28), (7, 28)], BLUE, 2.4),
            ("line", [(28, 7), (28, 7)], BLUE, 2.4)]


def move_cross():
    """Drag field picture: a four-way arrow in a 48 x 48 box."""
    shapes = [("line", [(24, 9), (24, 39)], BLUE, 3.4), ("line", [(9, 24), (39, 24)], BLUE, 3.4),
              ("circle", 24, 24, 4.5, PANEL, BLUE, 2.6)]
    tip, back, half = 3, 11, 6
    shapes.append(("poly", [(24, tip), (24 - half, back), (24 + half, back)], BLUE))
    shapes.append(("poly", [(24, 48 - tip), (24 - half, 48 - back), (24 + half, 48 - back)], BLUE))
    shapes.append(("poly", [(tip, 24), (back, 24 - half), (back, 24 + half)], BLUE))
    shapes.append(("poly", [(48 - tip, 24), (48 - back, 24 - half), (48 - back, 24 + half)], BLUE))
    return shapes


def crosshair(colour):
    """The focus button's crosshair in a 72 x 32 box (point.svg draws the same in white)."""
    return [("circle", 36, 16, 8, None, colour, 2.5),
            ("line", [(36, 3), (36, 9)], colour, 2.5), ("line", [(36, 23), (36, 29)], colour, 2.5),
            ("line", [(23, 16), (29, 16)], colour, 2.5), ("line", [(43, 16), (49, 16)], colour, 2.5),
            ("circle", 36, 16, 2.5, colour, None, 0)]


def pencil(colour):
    """Edit button: a pencil over a base line, in a 24 x 24 box."""
    return [("poly", [(5, 16), (15, 6), (18, 9), (8, 19)], colour),
            ("poly", [(16, 5), (17.5, 3.5), (20.5, 6.5), (19, 8)], colour),
            ("poly", [(4.3, 17.2), (6.8, 19.7), (3.3, 20.7)], colour),
            ("line", [(11, 21), (21, 21)], colour, 1.8)]


def logo_shapes():
    """The brand mark (a white Y on a blue tile) and the word YALO, in a 500 x 80 box."""
    s = [("rect", 108, 4, 72, 72, 14, BLUE, None, 0),
         ("line", [(128, 20), (144, 40), (160, 20)], WHITE, 9),
         ("line", [(144, 40), (144, 62)], WHITE, 9)]
    w = 10  # stroke of the letters
    # Y
    s += [("line", [(206, 16), (225, 40), (244, 16)], BLUE, w), ("line", [(225, 40), (225, 64)], BLUE, w)]
    # A
    s += [("line", [(256, 64), (276, 16), (296, 64)], BLUE, w), ("line", [(265, 47), (287, 47)], BLUE, w)]
    # L
    s += [("line", [(314, 16), (314, 64), (340, 64)], BLUE, w)]
    # O
    s += [("circle", 374, 40, 19, None, BLUE, w)]
    return s


def icons():
    write_png("softkey/setting_off.png", render_png(20, 20, gear(20, GREY, WHITE), 2))
    write_png("softkey/setting_on.png", render_png(20, 20, gear(20, BLUE, WHITE), 2))
    # The side panel sets these over the form's (on the white information strip).
    write_svg("softkey/setting_off_1.svg", 20, 20, gear(20, GREY, WHITE))
    write_svg("softkey/setting_on_1.svg", 20, 20, gear(20, BLUE, WHITE))
    # The scale front end's menu key sits on its dark green head strip.
    write_svg("softkey/setting_off.svg", 20, 20, gear(20, WHITE, (1, 109, 77)))
    write_svg("softkey/setting_on.svg", 20, 20, gear(20, AMBER, (1, 109, 77)))
    write_svg("softkey/hide.svg", 50, 50, keyboard(DARK, chevron_down=True))
    write_png("softkey/hide2.png", render_png(50, 50, keyboard(BLUE, chevron_down=True), 1).resize((60, 60), Image.LANCZOS))
    write_svg("softkey/windows_scale.svg", 35, 35, resize_grip())
    write_png("softkey/window_scale.png", render_png(35, 35, resize_grip(), 2))
    write_png("softkey/move.png", render_png(48, 48, move_cross(), 1))
    write_png("softkey/point.png", render_png(72, 32, crosshair(BLUE), 2))
    write_png("setting/edit.png", render_png(24, 24, pencil(BLUE), 2))
    write_png("setting/yalo_logo.png", render_png(500, 80, logo_shapes(), 1))


# ---------------------------------------------------------------------------
# Pictures with text
# ---------------------------------------------------------------------------

def cjk_font_path():
    try:
        path = subprocess.run(["fc-match", "-f", "%{file}", "WenQuanYi Micro Hei"],
                              capture_output=True, text=True, check=True).stdout.strip()
        if path:
            return path
    except (OSError, subprocess.CalledProcessError):
        pass
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


FONT_PATH = cjk_font_path()


def font(size):
    return ImageFont.truetype(FONT_PATH, size)


class Canvas:
    """A supersampled picture: coordinates are given in target pixels."""

    def __init__(self, width, height, background):
        self.width, self.height, self.k = width, height, 4
        self.image = Image.new("RGBA", (width * self.k, height * self.k), background + (255,))
        self.draw = ImageDraw.Draw(self.image)

    def shapes(self, shapes, dx=0, dy=0):
        paint(self.draw, shapes, self.k, dx, dy)

    def text(self, x, y, text, size, colour, anchor="la"):
        self.draw.text((x * self.k, y * self.k), text, font=font(size * self.k), fill=colour, anchor=anchor)

    def shade(self, box, colour, alpha):
        """Covers box (x0, y0, x1, y1) with a translucent colour."""
        x0, y0, x1, y1 = (int(v * self.k) for v in box)
        if x1 <= x0 or y1 <= y0:
            return
        region = self.image.crop((x0, y0, x1, y1))
        veil = Image.new("RGBA", region.size, colour + (alpha,))
        self.image.paste(Image.alpha_composite(region, veil), (x0, y0))

    def result(self):
        return self.image.resize((self.width, self.height), Image.LANCZOS)


SCALE_GUIDE_TEXT = {
    "zh": {"nameplate": "铭牌：秤类型", "port": "串口（COM口）", "baud": "波特率 9600",
           "scale": "电子秤", "pc": "收银电脑", "cable": "串口线"},
    "en": {"nameplate": "Nameplate: scale type", "port": "Serial port (COM)", "baud": "Baud rate 9600",
           "scale": "Scale", "pc": "POS computer", "cable": "Serial cable"},
}


def scale_guide(lang):
    """Step 1 of the setup guide: a scale linked to the POS computer by a serial cable."""
    t = SCALE_GUIDE_TEXT[lang]
    c = Canvas(1000, 460, PANEL)
    c.shapes([("rect", 10, 10, 980, 440, 24, WHITE, PALE_BLUE, 3)])
    # The scale: platter, body, display and nameplate.
    c.shapes([("rect", 70, 150, 330, 26, 10, (200, 206, 218), None, 0),
              ("rect", 110, 176, 250, 14, 4, (170, 178, 194), None, 0),
              ("rect", 80, 190, 310, 150, 18, LIGHT_BLUE, BLUE, 4),
              ("rect", 110, 212, 160, 54, 8, BLUE, None, 0),
              ("rect", 290, 212, 74, 54, 8, WHITE, BLUE, 3),
              ("rect", 110, 286, 250, 34, 6, WHITE, GREY, 2)])
    c.text(190, 239, "1.250", 34, WHITE, "mm")
    c.text(327, 239, "kg", 24, BLUE, "mm")
    c.text(235, 303, "DJ / ZKYT / YT", 20, GREY, "mm")
    # The computer: screen and stand.
    c.shapes([("rect", 640, 110, 280, 180, 16, LIGHT_BLUE, BLUE, 4),
              ("rect", 662, 132, 236, 136, 6, WHITE, None, 0),
              ("poly", [(760, 294), (800, 294), (812, 336), (748, 336)], BLUE),
              ("rect", 710, 334, 140, 12, 6, BLUE, None, 0)])
    c.shapes(gear(56, BLUE, WHITE), 752, 172)
    # The cable from the scale's port to the computer's.
    c.shapes([("line", [(390, 300), (470, 300), (520, 370), (600, 370), (640, 320)], DARK, 6),
              ("rect", 380, 288, 20, 24, 4, DARK, None, 0),
              ("rect", 628, 306, 24, 22, 4, DARK, None, 0)])
    # Captions with pointers.
    c.shapes([("line", [(235, 322), (235, 400)], RED, 3), ("circle", 235, 322, 6, RED, None, 0)])
    c.text(235, 420, t["nameplate"], 28, RED, "mm")
    c.shapes([("line", [(640, 318), (640, 400)], RED, 3), ("circle", 640, 318, 6, RED, None, 0)])
    c.text(640, 420, t["port"], 28, RED, "mm")
    c.text(470, 276, t["cable"], 26, GREY, "mm")
    c.text(235, 110, t["scale"], 34, BLUE, "mm")
    c.text(780, 70, t["pc"], 34, BLUE, "mm")
    c.shapes([("rect", 410, 198, 210, 54, 27, BLUE, None, 0)])
    c.text(515, 225, t["baud"], 26, WHITE, "mm")
    return c.result().convert("RGB")


AREA_GUIDE_TEXT = {
    "zh": "按住拖动，框出秤盘区域",
    "en": "Press and drag to frame the scale platter",
}


def camera_scene(c, w, h):
    """The camera's view from above: the counter, the steel platter and some produce."""
    c.shapes([("rect", 0, 0, w, h, 0, (96, 104, 118), None, 0),
              ("rect", 70, 30, 300, 158, 12, (196, 202, 212), (150, 158, 172), 3),
              ("rect", 84, 44, 272, 130, 8, (214, 219, 227), None, 0)])
    produce = [(150, 95, 24, (214, 58, 52)), (196, 120, 24, (200, 44, 48)), (178, 78, 20, (224, 84, 58)),
               (270, 100, 27, (245, 150, 30)), (306, 128, 22, (238, 138, 24)), (240, 136, 18, (122, 176, 62))]
    for x, y, r, colour in produce:
        c.shapes([("circle", x, y, r, colour, None, 0),
                  ("circle", x - r * 0.35, y - r * 0.35, r * 0.25, (255, 235, 225), None, 0),
                  ("line", [(x, y - r), (x + 4, y - r - 6)], (90, 70, 40), 2.5)])


def arrow_cursor(x, y):
    """A mouse pointer with its tip at (x, y)."""
    pts = [(0, 0), (0, 22), (6, 17), (10, 26), (14, 24), (10, 15.5), (17, 15.5)]
    outline = [(x + px * 1.12 - 1, y + py * 1.12 - 1.2) for px, py in pts]
    return [("poly", outline, DARK), ("poly", [(x + px, y + py) for px, py in pts], WHITE)]


def dashed_rect(x0, y0, x1, y1, colour, dash=8, width=2.5):
    shapes = []
    for a, b, horizontal in (((x0, y0), (x1, y0), True), ((x0, y1), (x1, y1), True),
                             ((x0, y0), (x0, y1), False), ((x1, y0), (x1, y1), False)):
        length = (b[0] - a[0]) if horizontal else (b[1] - a[1])
        pos = 0.0
        while pos < length:
            end = min(pos + dash, length)
            if horizontal:
                shapes.append(("line", [(a[0] + pos, a[1]), (a[0] + end, a[1])], colour, width))
            else:
                shapes.append(("line", [(a[0], a[1] + pos), (a[0], a[1] + end)], colour, width))
            pos += dash * 2
    return shapes


def area_guide(lang):
    """Frames of the crop-area hint: the crop rectangle dragged open over the platter."""
    w, h = 440, 246
    start, end = (70, 30), (370, 188)  # the platter's corners in the camera picture
    steps, hold, rest = 22, 10, 4
    frames = []
    for i in range(rest + steps + hold):
        c = Canvas(w, h, (0, 0, 0))
        camera_scene(c, w, h)
        if i < rest:
            x1, y1 = start
        else:
            t = min(1.0, (i - rest) / (steps - 1))
            t = t * t * (3 - 2 * t)  # ease in and out
            x1 = start[0] + 22 + (end[0] - start[0] - 22) * t
            y1 = start[1] + 14 + (end[1] - start[1] - 14) * t
        x0, y0 = start
        if i >= rest:
            # Everything outside the crop rectangle is dimmed.
            c.shade((0, 0, w, y0), DARK, 120)
            c.shade((0, y1, w, h), DARK, 120)
            c.shade((0, y0, x0, y1), DARK, 120)
            c.shade((x1, y0, w, y1), DARK, 120)
            c.shapes([("rect", x0, y0, x1 - x0, y1 - y0, 0, None, WHITE, 3)])
            c.shapes(dashed_rect(x0, y0, x1, y1, BLUE))
            c.shapes([("rect", x1 - 5, y1 - 5, 10, 10, 2, WHITE, BLUE, 2)])
            c.shapes(arrow_cursor(x1, y1))
        else:
            c.shapes(arrow_cursor(x0 + 2, y0 + 2))
        c.shapes([("rect", 0, h - 40, w, 40, 0, BLUE, None, 0)])
        c.text(w / 2, h - 20, AREA_GUIDE_TEXT[lang], 19, WHITE, "mm")
        frames.append(c.result().convert("RGB"))
    # One palette for all frames, taken from a strip of frames over the whole
    # drag, keeps the colours steady from frame to frame.
    samples = frames[rest::4] + [frames[-1]]
    strip = Image.new("RGB", (w, h * len(samples)))
    for n, frame in enumerate(samples):
        strip.paste(frame, (0, n * h))
    palette_source = strip.quantize(colors=255, method=Image.MEDIANCUT)
    indexed = [f.quantize(palette=palette_source, dither=Image.NONE) for f in frames]
    durations = [400] + [100] * (rest - 1) + [70] * steps + [1400] + [100] * (hold - 1)
    return indexed, durations


def write_gif(name, frames, durations):
    frames[0].save(os.path.join(IMAGE, name), save_all=True, append_images=frames[1:],
                   duration=durations, loop=0, optimize=False, disposal=1)


def pictures():
    write_png("setting/scale_guide.png", scale_guide("zh"))
    write_png("setting/scale_guide_en.png", scale_guide("en"))
    frames, durations = area_guide("zh")
    write_gif("setting/area_guide.gif", frames, durations)
    frames, durations = area_guide("en")
    write_gif("setting/area_guide_en.gif", frames, durations)


if __name__ == "__main__":
    icons()
    pictures()
