#!/usr/bin/python3
"""Builds the font assets of printed documents.

Run by hand, not by the build; the results are committed under
src/app/assets/fonts. Needs python3-fonttools and python3-brotli.

  make-fonts.py LIBRE39_WOFF LIBRE39TEXT_WOFF OUT_DIR

The two inputs are the Latin WOFF files of the npm packages
@fontsource/libre-barcode-39 (5.3.0) and @fontsource/libre-barcode-39-text
(5.2.9), both under the SIL Open Font License 1.1.
"""
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def set_family(font, family, postscript):
    names = font["name"]
    full = family + " Regular"
    for record in list(names.names):
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID == 4:
            record.string = full
        elif record.nameID == 6:
            record.string = postscript
        elif record.nameID == 3:
            record.string = "Didov;" + postscript


def unpack(woff, out, family=None, postscript=None):
    font = TTFont(woff)
    font.flavor = None
    if family:
        set_family(font, family, postscript)
        # The free "3 of 9" fonts draw the Code 39 space for "!".
        for table in font["cmap"].tables:
            if table.isUnicode() and 0xC2 in table.cmap:
                table.cmap[0x21] = table.cmap[0xC2]
    font.save(out)


def riyal_glyph():
    pen = TTGlyphPen(None)

    def quad(points):
        pen.moveTo(points[0])
        for p in points[1:]:
            pen.lineTo(p)
        pen.closePath()

    # Two upright strokes crossed by two rising bars, after the riyal sign.
    quad([(120, 40), (120, 700), (210, 700), (210, 40)])
    quad([(360, 0), (360, 700), (450, 700), (450, 0)])
    quad([(40, 300), (40, 380), (640, 500), (640, 420)])
    quad([(40, 130), (40, 210), (640, 330), (640, 250)])
    return pen.glyph()


def riyal_font(out):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "riyal"])
    fb.setupCharacterMap({0x20C1: "riyal"})
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({".notdef": empty, "riyal": riyal_glyph()})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "riyal": (700, 40)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "OrvaneRiyal", "styleName": "Regular",
                       "copyright": "Didov project; SIL Open Font License 1.1"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.font.flavor = "woff2"
    fb.save(out)


def main():
    libre, libre_text, out = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    (out / "barcode").mkdir(parents=True, exist_ok=True)
    (out / "riyal").mkdir(parents=True, exist_ok=True)
    unpack(libre, out / "barcode/LibreBarcode39-Regular.ttf")
    unpack(libre_text, out / "barcode/LibreBarcode39Text-Regular.ttf")
    unpack(libre, out / "barcode/3of9barcode.ttf", "3 of 9 Barcode", "3of9Barcode-Regular")
    riyal_font(out / "riyal/OrvaneRiyal.woff2")


main()
