#!/usr/bin/env python3
"""Builds the terminal's icon font "iconfont" from Debian's Font Awesome.

The screens name their glyphs by private-use code points. GLYPHS maps each of them to a
fitting Font Awesome glyph; this table is the one place a new glyph is added.

usage: make_iconfont.py <fontawesome-webfont.ttf> <iconfont.ttf>
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# code point used by the QML -> (Font Awesome code point, what it shows)
GLYPHS = {
    0xE6A1: (0xF011, "quit"),                          # power-off
    0xE6A3: (0xF053, "back (main page header)"),       # chevron-left
    0xE6A2: (0xF009, "default function tile"),         # th-large
    0xE617: (0xF236, "room board"),                    # bed
    0xE731: (0xF017, "technician clock"),              # clock-o
    0xE730: (0xF2CD, "bath-assistance queue"),         # bath
    0xE688: (0xF07A, "consumption entry"),             # shopping-cart
    0xE6E1: (0xF0F4, "service without items"),         # coffee
    0xE73F: (0xF022, "self-service entries"),          # list-alt
    0xE694: (0xF029, "WeChat binding QR code"),        # qrcode
    0xE71F: (0xF1B3, "department stock"),              # cubes
    0xE6D5: (0xF060, "back arrow (dialogs)"),          # arrow-left
    0xE6DD: (0xF00D, "close"),                         # times
    0xE68F: (0xF067, "plus"),                          # plus
    0xE690: (0xF068, "minus"),                         # minus
    0xE714: (0xF09D, "card"),                          # credit-card
    0xE728: (0xF057, "clear field"),                   # times-circle
    0xE744: (0xF05C, "decline"),                       # times-circle-o
    0xE745: (0xF058, "confirm"),                       # check-circle
    0xEC72: (0xF071, "warning"),                       # exclamation-triangle
    0xE709: (0xF247, "group switch"),                  # object-group
    0xE643: (0xF00C, "check mark"),                    # check
    0xE72E: (0xF06B, "gift"),                          # gift
}

FAMILY = "iconfont"


def main(source, target):
    font = TTFont(source)
    awesome = font.getBestCmap()
    missing = [hex(fa) for fa, _ in GLYPHS.values() if fa not in awesome]
    if missing:
        sys.exit("Font Awesome lacks " + ", ".join(missing))
    mapping = {own: awesome[fa] for own, (fa, _) in GLYPHS.items()}

    options = subset.Options()
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=sorted(set(mapping.values())))
    subsetter.subset(font)

    # Only our code points reach the glyphs.
    cmap = font["cmap"]
    cmap.tables = [t for t in cmap.tables if t.isUnicode() and t.format == 4]
    for table in cmap.tables:
        table.cmap = dict(mapping)

    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 6, 16):
            names.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
    os2 = font["OS/2"]
    os2.usFirstCharIndex = min(mapping)
    os2.usLastCharIndex = max(mapping)

    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
