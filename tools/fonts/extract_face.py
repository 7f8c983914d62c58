#!/usr/bin/env python3
"""Writes one face of a font collection as a font file of its own.

Registering a whole collection makes the font database read every face in it (ten in Noto Sans
CJK); the terminal needs one, and starts faster with one.

usage: extract_face.py <collection.ttc> <family> <out-file>
"""
import sys

from fontTools.ttLib import TTCollection


def main(source, family, target):
    collection = TTCollection(source, lazy=True)
    for font in collection.fonts:
        if font["name"].getDebugName(1) == family:
            font.save(target)
            return
    sys.exit("%s holds no face of the family %s" % (source, family))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
