#!/usr/bin/env python3
"""Writes one face of a font collection as a font file of its own.

Registering a whole collection makes the font database read every face in it (ten in Noto Sans
CJK); the terminal needs one, and starts faster with one. The face takes the family name the
terminal asks for, so text finds it by name instead of searching the system for a fallback.

The outlines' subroutines are expanded in place: every glyph draws exactly as before, and the
face opens in a quarter of the time (FreeType reads the subroutine tables of a subroutinised CFF
face when it opens it; Noto Sans CJK has about 45,000) and loads a glyph in half.

With --rename, a face this script wrote is written again under another family name, its outlines
copied as they are (a second name for the same face costs a second instead of a minute).

usage: extract_face.py <collection.ttc> <family> <out-file> <new family name>
       extract_face.py --rename <face.ttf> <out-file> <new family name>
"""
import sys

from fontTools.ttLib import TTCollection, TTFont


def rename(font, new_family):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.setName(new_family, record.nameID, record.platformID, record.platEncID,
                          record.langID)
        elif record.nameID == 6:
            names.setName(new_family.replace(" ", "-"), record.nameID, record.platformID,
                          record.platEncID, record.langID)
        elif record.nameID in (2, 17):
            names.setName("Regular", record.nameID, record.platformID, record.platEncID,
                          record.langID)


def main(source, family, target, new_family):
    # The bounding boxes are kept as read: expanding subroutines moves no point, and measuring
    # every outline again took a tenth of the run.
    collection = TTCollection(source, lazy=True, recalcBBoxes=False)
    for font in collection.fonts:
        if font["name"].getDebugName(1) == family:
            rename(font, new_family)
            if "CFF " in font:
                font["CFF "].cff.desubroutinize()
            font.save(target)
            return
    sys.exit("%s holds no face of the family %s" % (source, family))


def main_rename(source, target, new_family):
    # lazy: the tables left untouched are written from their bytes as read
    font = TTFont(source, lazy=True)
    rename(font, new_family)
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--rename":
        main_rename(*sys.argv[2:])
    elif len(sys.argv) == 5:
        main(*sys.argv[1:])
    else:
        sys.exit(__doc__)
