#!/usr/bin/env python3
"""Writes the 33 built-in skin texts (src/skins/data/skinNN.she.txt) from the design table below.

Each skin is designed from a handful of colours: the window, its text, the edit background and its
text, the two ends of the button gradient and the button text, and an accent with the text that
sits on it. The rest (hover, pressed, borders, frame, tool tips, disabled text) is derived here so
that every skin is consistent. Run by hand after changing the table; the output is committed:

    python3 tools/skins_generate.py

It refuses to write a skin whose text falls below 4.5:1 contrast on any of its backgrounds, whose
control borders fall below 3:1 on the window, or whose window leaves the main window's red labels
(fixed red, no background of their own, 27 to 56 pixels) below the 3:1 that large text needs.
"""

import pathlib
import sys

SANS, SERIF, MONO = "Noto Sans CJK SC", "Noto Serif CJK SC", "Noto Sans Mono CJK SC"

# number: (name, mood, style, font, size, button size, button weight, radius,
#          window, window text, base, base text, button top, button bottom, button text, accent, accent text,
#          overrides)
SKINS = {
    1: ("青花 Porcelain", "cobalt on porcelain white, crisp and light", "Fusion", SANS, 12, 12, "normal", 4,
        "#eef2f8", "#1c2a44", "#ffffff", "#1c2a44", "#ffffff", "#dfe7f3", "#17306b", "#2450a6", "#ffffff", {}),
    2: ("石墨 Graphite", "neutral dark grey with a clear blue accent", "Fusion", SANS, 12, 12, "normal", 4,
        "#2b2d31", "#e6e6e6", "#1e1f22", "#e6e6e6", "#484b52", "#383a40", "#f2f2f2", "#2f6cd0", "#ffffff",
        {"palette.link": "#8ab4ff"}),
    3: ("青瓷 Celadon", "soft green-grey glaze with a jade accent", "Fusion", SANS, 12, 12, "normal", 5,
        "#e3ece6", "#1f3329", "#f7fbf8", "#1f3329", "#f2f8f4", "#cfe0d5", "#1d3a2c", "#2e7d5b", "#ffffff", {}),
    4: ("墨夜 Midnight Ink", "deep navy night with gold lettering", "Fusion", SANS, 12, 12, "bold", 4,
        "#141b2d", "#dfe6f5", "#0d1322", "#e6ecf8", "#2d3958", "#1e2740", "#f1d48a", "#d9a441", "#141b2d",
        {"palette.link": "#f1d48a"}),
    5: ("砂岩 Sandstone", "warm desert beige with terracotta", "Fusion", SANS, 12, 12, "normal", 3,
        "#efe4d3", "#3b2a1a", "#fffaf2", "#3b2a1a", "#f7eddd", "#e2cfb2", "#4a2c14", "#a8492a", "#ffffff", {}),
    6: ("漆器 Lacquer", "red lacquer and gold leaf, bold and festive", "Fusion", SERIF, 12, 13, "bold", 2,
        "#2a0f0f", "#f3dcc3", "#1c0909", "#f6e6d4", "#a21d1d", "#6e0f0f", "#ffe2a8", "#e0a030", "#2a0f0f",
        {"palette.link": "#f0b848"}),
    7: ("宣纸 Rice Paper", "ink on cream paper with a seal-red accent", "Fusion", SERIF, 12, 12, "normal", 1,
        "#f4efe2", "#222222", "#fbf8f0", "#1a1a1a", "#fbf8f0", "#e9e1cc", "#1a1a1a", "#8c2f24", "#ffffff", {}),
    8: ("翠竹 Bamboo", "fresh bamboo greens", "Fusion", SANS, 12, 12, "normal", 4,
        "#e6f0d8", "#22361a", "#f8fcf2", "#22361a", "#eef6e2", "#c9deae", "#1f3a12", "#3f7a22", "#ffffff", {}),
    9: ("红梅 Plum Blossom", "pale blossom pink with a plum accent", "Fusion", SERIF, 12, 12, "normal", 5,
        "#f7e8ee", "#4a1d33", "#fff8fb", "#4a1d33", "#fdf1f6", "#eecadb", "#5a1a3a", "#a8325e", "#ffffff", {}),
    10: ("青石 Slate", "cool blue-grey stone with an aqua accent", "Fusion", SANS, 12, 12, "normal", 3,
         "#2c3540", "#e8eef4", "#222a33", "#e8eef4", "#5a6774", "#47535f", "#ffffff", "#5fc3d6", "#0f2a30",
         {"palette.link": "#8fdbe8"}),
    11: ("琥珀终端 Amber Terminal", "an old amber terminal, square and monospaced", "Windows", MONO, 12, 12, "bold",
         0, "#0d0a05", "#ffb640", "#000000", "#ffc155", "#2a1f0c", "#1a1307", "#ffb640", "#ffb640", "#0d0a05",
         {"controls.button-border": "#b07a20"}),
    12: ("冰川 Glacier", "icy blues, clean and quiet", "Fusion", SANS, 12, 12, "normal", 6,
         "#e8f3f7", "#123a4a", "#ffffff", "#123a4a", "#f4fbfd", "#cfe7ef", "#0e3b4c", "#117a8b", "#ffffff", {}),
    13: ("枫红 Autumn Maple", "warm paper with maple-red buttons", "Fusion", SANS, 12, 12, "bold", 4,
         "#f6ebe0", "#3d1f0f", "#fffaf5", "#3d1f0f", "#c4501c", "#a03a10", "#ffffff", "#a03a10", "#ffffff", {}),
    14: ("林夜 Forest Night", "dark forest green with a lime spark", "Fusion", SANS, 12, 12, "normal", 4,
         "#16241b", "#d8ead9", "#0f1a13", "#d8ead9", "#2f4837", "#213527", "#e9f5e6", "#8fd14f", "#10200f",
         {"palette.link": "#a6df6f"}),
    15: ("薰衣草 Lavender", "lilac calm with a violet accent", "Fusion", SANS, 12, 12, "normal", 6,
         "#eee9f6", "#2e2140", "#fbf9fe", "#2e2140", "#f7f3fc", "#ddd2ee", "#37204f", "#6a47a8", "#ffffff", {}),
    16: ("经典灰 Classic", "the classic grey desktop with square edges", "Windows", SANS, 12, 12, "normal", 0,
         "#e6e3dc", "#000000", "#ffffff", "#000000", "#f4f2ee", "#e6e3dc", "#000000", "#0a246a", "#ffffff",
         {"controls.button-border": "#404040"}),
    17: ("深海 Ocean Deep", "deep sea blue with glowing aqua", "Fusion", SANS, 12, 12, "normal", 5,
         "#0b2a3a", "#d6f1f7", "#071d29", "#d6f1f7", "#18566f", "#0f3b4f", "#e8fbff", "#3fd0e0", "#05222b",
         {"palette.link": "#7fe3ee"}),
    18: ("杏 Apricot", "ripe apricot, sunny and soft", "Fusion", SANS, 12, 12, "normal", 6,
         "#fdeedd", "#4a2a12", "#fffaf4", "#4a2a12", "#ffe1c2", "#f6c393", "#4a2a12", "#a84e17", "#ffffff", {}),
    19: ("墨玫 Charcoal Rose", "charcoal with dusty rose", "Fusion", SERIF, 12, 12, "normal", 4,
         "#26211f", "#efe2df", "#1b1716", "#efe2df", "#473d3e", "#352d2e", "#f7e9e6", "#e88aa0", "#2a1016",
         {"palette.link": "#f0a8b8"}),
    20: ("薄荷 Mint", "cool mint with emerald", "Fusion", SANS, 12, 12, "normal", 6,
         "#e4f6ef", "#0f3b2e", "#fbfffd", "#0f3b2e", "#f1fbf7", "#c3eadb", "#0c3a2b", "#0b7a57", "#ffffff", {}),
    21: ("钢蓝 Steel", "steel grey and blue, businesslike", "Windows", SANS, 12, 12, "normal", 1,
         "#dfe3e8", "#1a2230", "#ffffff", "#1a2230", "#eef1f5", "#cdd4dd", "#1a2230", "#3a5f8f", "#ffffff", {}),
    22: ("宫墙 Imperial", "palace-wall red with golden buttons", "Fusion", SERIF, 12, 13, "bold", 3,
         "#5c1a1b", "#fbe7c6", "#3d0f10", "#fbe7c6", "#ecc75e", "#c99a2e", "#3d0f10", "#f2c94c", "#3d0f10",
         {"palette.link": "#f2c94c"}),
    23: ("港湾 Harbour", "calm harbour blue-grey with a teal accent; the opening look", "Fusion", SANS, 12, 12,
         "normal", 4, "#dde6ed", "#1b2a38", "#ffffff", "#1b2a38", "#f3f7fa", "#d2dee8", "#15324a", "#1f7a8c",
         "#ffffff", {}),
    24: ("向日葵 Sunflower", "bright sunflower yellow, bold and cheerful", "Fusion", SANS, 12, 13, "bold", 5,
         "#fff4c2", "#3a2a00", "#fffdf0", "#3a2a00", "#ffd84a", "#f2b807", "#3a2400", "#8a5a00", "#ffffff", {}),
    25: ("北境 Nordic Snow", "near-white minimalism with a clear blue", "Fusion", SANS, 12, 12, "normal", 6,
         "#f5f6f7", "#24292f", "#ffffff", "#24292f", "#ffffff", "#eef0f2", "#24292f", "#0969da", "#ffffff", {}),
    26: ("霓虹 Neon", "night-club violet with magenta and cyan", "Fusion", SANS, 12, 12, "bold", 6,
         "#120a1f", "#e9e3ff", "#0a0612", "#e9e3ff", "#3a1460", "#26093f", "#ffb3ec", "#ff3fb4", "#16001a",
         {"controls.title": "#39e6ff", "palette.link": "#39e6ff"}),
    27: ("茶舍 Tea House", "tea-house wood and olive leaves", "Fusion", SERIF, 12, 12, "normal", 3,
         "#e9e2cf", "#33301f", "#f8f5ea", "#33301f", "#606e32", "#4e5a27", "#fbf8ea", "#56632c", "#ffffff", {}),
    28: ("日光 Solar Light", "sunlit cream with ocean blue", "Fusion", SANS, 12, 12, "normal", 3,
         "#fdf6e3", "#36454c", "#fffbf0", "#36454c", "#eee8d5", "#e2d9bd", "#073642", "#1a6fa8", "#ffffff", {}),
    29: ("夜日 Solar Dark", "dark teal night with mustard", "Fusion", SANS, 12, 12, "normal", 3,
         "#002b36", "#c5d1d3", "#00212b", "#c5d1d3", "#0f4655", "#073642", "#e4ecec", "#b58900", "#002b36",
         {"palette.link": "#e0b020"}),
    30: ("珊瑚 Coral Reef", "sea-glass green with coral buttons", "Fusion", SANS, 12, 12, "bold", 8,
         "#e6f6f4", "#0f3a3a", "#ffffff", "#0f3a3a", "#ff9a86", "#f4715b", "#3a0d05", "#0f7070", "#ffffff", {}),
    31: ("水墨 Ink Wash", "grey ink wash, black buttons, serif letters", "Fusion", SERIF, 12, 12, "normal", 0,
         "#ececea", "#1a1a1a", "#fafaf8", "#1a1a1a", "#3a3a3a", "#1c1c1c", "#f5f5f2", "#1c1c1c", "#ffffff",
         {"controls.title": "#1a1a1a"}),
    32: ("极光 Aurora", "polar night with violet-to-teal light", "Fusion", SANS, 12, 12, "bold", 8,
         "#0e1a2b", "#dff6f0", "#08111d", "#dff6f0", "#5b35b8", "#137567", "#ffffff", "#4fe3c1", "#06221c",
         {"palette.link": "#4fe3c1"}),
    33: ("高对比 High Contrast", "black and white with yellow, for tired eyes", "Windows", SANS, 12, 13, "bold",
         0, "#000000", "#ffffff", "#000000", "#ffffff", "#000000", "#000000", "#ffff00", "#ffff00", "#000000",
         {"controls.button-border": "#ffffff", "controls.frame": "#ffffff", "controls.title": "#ffff00"}),
}


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def hexa(colour):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(c))) for c in colour)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hexa(tuple(x * (1 - t) + y * t for x, y in zip(a, b)))


def luminance(text):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb(text))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    x, y = luminance(a), luminance(b)
    return (max(x, y) + 0.05) / (min(x, y) + 0.05)


def readable_on(candidates, background):
    """The first candidate that reads at 4.5:1 on the background, else the best of them."""
    for colour in candidates:
        if contrast(colour, background) >= 4.5:
            return colour
    return max(candidates, key=lambda colour: contrast(colour, background))


def visible_on(start, towards, background):
    """start mixed towards the other colour (at least 35 %) until it stands 3.5:1 from the background:
    3:1 is the rule, and the antialiased edges of round corners and rings lose some of it."""
    for step in range(35, 101):
        colour = mix(start, towards, step / 100)
        if contrast(colour, background) >= 3.5:
            return colour
    return towards


def derive(design):
    (name, mood, style, font, size, bsize, bweight, radius, window, wtext, base, btext, top, bottom, bfg,
     accent, afg, overrides) = design
    colours = {
        "palette.window": window,
        "palette.window-text": wtext,
        "palette.base": base,
        "palette.alternate-base": mix(base, window, 0.4),
        "palette.text": btext,
        "palette.button": mix(top, bottom, 0.5),
        "palette.button-text": bfg,
        "palette.highlight": accent,
        "palette.highlighted-text": afg,
        "palette.tooltip-base": wtext,
        "palette.tooltip-text": window,
        "palette.link": readable_on([accent, mix(accent, btext, 0.4), btext], base),
        "palette.placeholder-text": mix(btext, base, 0.45),
        "palette.disabled-text": mix(wtext, window, 0.55),
        "controls.button-top": top,
        "controls.button-bottom": bottom,
        "controls.button-border": visible_on(bottom, wtext, window),
        "controls.hover-top": mix(top, accent, 0.12),
        "controls.hover-bottom": mix(bottom, accent, 0.12),
        "controls.pressed": accent,
        "controls.pressed-text": afg,
        "controls.frame": mix(window, wtext, 0.3),
        "controls.title": readable_on([accent, wtext], window),
        "controls.indicator": accent,
    }
    colours.update(overrides)
    return colours


RED = "#ff0000"

# Borders, indicators and slider lines must be seen on the window.
CONTROL_PAIRS = [("controls.button-border", "palette.window")]

PAIRS = [
    ("palette.window-text", "palette.window"), ("palette.text", "palette.base"),
    ("palette.text", "palette.alternate-base"), ("palette.button-text", "palette.button"),
    ("palette.button-text", "controls.button-top"), ("palette.button-text", "controls.button-bottom"),
    ("palette.button-text", "controls.hover-top"), ("palette.button-text", "controls.hover-bottom"),
    ("controls.pressed-text", "controls.pressed"), ("palette.highlighted-text", "palette.highlight"),
    ("palette.tooltip-text", "palette.tooltip-base"), ("controls.title", "palette.window"),
    ("palette.link", "palette.base"),
]


def text_of(number, design, colours):
    name, mood, style, font, size, bsize, bweight, radius = design[:8]
    lines = [
        "# Marqeth skin %d: %s" % (number, name),
        "# %s%s." % (mood[0].upper(), mood[1:]),
        "# Packed into a .SHE block at build time; see docs/skins.md for every key.",
        "",
        "name = %s" % name,
        "style = %s" % style,
        "font-family = %s" % font,
        "font-size = %d" % size,
        "button-font-size = %d" % bsize,
        "button-font-weight = %s" % bweight,
    ]
    for section in ("palette", "controls"):
        lines += ["", "[%s]" % section]
        if section == "controls":
            lines.append("radius = %d" % radius)
        for key, value in colours.items():
            if key.startswith(section + "."):
                lines.append("%s = %s" % (key.split(".", 1)[1], value))
    return "\n".join(lines) + "\n"


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "src" / "skins" / "data"
    out.mkdir(parents=True, exist_ok=True)
    failed = False
    texts = {}
    for number, design in sorted(SKINS.items()):
        colours = derive(design)
        for fg, bg in PAIRS:
            ratio = contrast(colours[fg], colours[bg])
            if ratio < 4.5:
                print("skin %d %s: %s on %s is %.2f:1" % (number, design[0], fg, bg, ratio), file=sys.stderr)
                failed = True
        for fg, bg in CONTROL_PAIRS:
            ratio = contrast(colours[fg], colours[bg])
            if ratio < 3.0:
                print("skin %d %s: %s on %s is %.2f:1" % (number, design[0], fg, bg, ratio), file=sys.stderr)
                failed = True
        if contrast(RED, colours["palette.window"]) < 3.0:
            print("skin %d %s: the red labels on the window are %.2f:1" %
                  (number, design[0], contrast(RED, colours["palette.window"])), file=sys.stderr)
            failed = True
        texts[number] = text_of(number, design, colours)
    if failed:
        return 1
    for number, text in texts.items():
        (out / ("skin%02d.she.txt" % number)).write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
