#!/usr/bin/python3
"""Builds the font assets of the interface kit.

Run by hand, not by the build; the results are committed under
src/app/ui_kit/fonts. Needs python3-fonttools.

  make-kit-fonts.py PLEX_DIR SYMBOLS_WOFF2 OUT_DIR

PLEX_DIR is the unpacked npm package @expo-google-fonts/ibm-plex-sans-arabic
(0.4.2, SIL Open Font License 1.1); its 400, 600 and 700 files are copied
unchanged, since the licence reserves their name for unmodified copies.

SYMBOLS_WOFF2 is material-symbols-outlined.woff2 of the npm package
@material-symbols/font-400 (0.47.5, Apache License 2.0). It becomes
QelSymbols.ttf: the outlined, unfilled instance, renamed, without its
ligatures, and with two code points pointed at the drawings the kit means.
"""
import shutil
import sys
from pathlib import Path

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

PLEX_FILES = {
    "400Regular/IBMPlexSansArabic_400Regular.ttf": "IBMPlexSansArabic-Regular.ttf",
    "600SemiBold/IBMPlexSansArabic_600SemiBold.ttf": "IBMPlexSansArabic-SemiBold.ttf",
    "700Bold/IBMPlexSansArabic_700Bold.ttf": "IBMPlexSansArabic-Bold.ttf",
}

# The kit's table names a mobile phone and a clipboard at these code points,
# where the upstream font draws a chat bubble and a list.
REMAPS = {0xE0B7: 0xE7BA, 0xE0EE: 0xE14F}


def copy_plex(plex_dir, out):
    for source, target in PLEX_FILES.items():
        shutil.copyfile(plex_dir / source, out / target)


def rename(font, family):
    names = font["name"]
    names.names = [n for n in names.names if n.nameID not in (16, 17, 25)]
    for record in names.names:
        if record.nameID == 1:
            record.string = family
        elif record.nameID == 3:
            record.string = "Didov;" + family
        elif record.nameID in (4, 6):
            record.string = family + (" Regular" if record.nameID == 4 else "-Regular")


def make_symbols(woff2, out):
    font = TTFont(woff2)
    font = instancer.instantiateVariableFont(font, {"FILL": 0})
    font.flavor = None
    for tag in ("GSUB", "STAT"):
        if tag in font:
            del font[tag]
    rename(font, "QelSymbols")
    for table in font["cmap"].tables:
        if table.isUnicode():
            for at, drawing in REMAPS.items():
                table.cmap[at] = table.cmap[drawing]
    font.save(out / "QelSymbols.ttf")


def main():
    plex_dir, symbols, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    (out / "plex").mkdir(parents=True, exist_ok=True)
    (out / "symbols").mkdir(parents=True, exist_ok=True)
    copy_plex(plex_dir, out / "plex")
    make_symbols(symbols, out / "symbols")


main()
