#!/usr/bin/python3
"""Cuts the game's Chinese font down to the characters the game can show.

The full CJK collection is about 19 MB; a phone build must not carry that. This
tool reads every source and data file the build hands it, collects each
non-ASCII character they contain (also those written as \\uXXXX escapes), adds
printable ASCII and the punctuation Chinese text commonly uses, and runs
pyftsubset on the Simplified Chinese face of the collection.

Called by the build (cmake/Assets.cmake) as:
  subset_font.py --font NotoSansCJK-Regular.ttc --font-number 2
                 --pyftsubset /usr/bin/pyftsubset --files-from LIST --out OUT.ttf
                 [--record RECORD]

In RECORD (--record; by default beside OUT) it keeps the characters of the
last cut and the options it was made with. When a source file changes but the
character set does not, the font is not cut again, only touched, so editing
code does not cost a font rebuild.
"""

import argparse
import hashlib
import os
import re
import subprocess
import sys

# Punctuation and symbols of Chinese text that may arrive at run time (typed
# numbers, formatted counts) even if no source file happens to hold them yet.
EXTRA_CHARS = (
    "，。！？：；、·…—–―～"
    "「」『』（）《》〈〉【】〔〕［］｛｝"
    "“”‘’"
    "　０１２３４５６７８９"
    "％＋－＝／＊＃＠＆￥＄．，＿｜＼＜＞"
    "×÷°℃±←→↑↓"
)

ESCAPE = re.compile(r"\\u([0-9a-fA-F]{4})(?:\\u([0-9a-fA-F]{4}))?")

# Only what horizontal CJK text with some Latin needs: no vertical forms, no
# regional alternates (locl would swap in other regions' glyph shapes when the
# shaper's language is not Chinese), no width or ruby variants.
LAYOUT_FEATURES = "ccmp,kern,mark,mkmk,liga,calt"


def characters_in(text):
    chars = set(c for c in text if ord(c) > 0x7E)
    for m in ESCAPE.finditer(text):
        hi = int(m.group(1), 16)
        lo = int(m.group(2), 16) if m.group(2) else None
        if 0xD800 <= hi < 0xDC00 and lo is not None and 0xDC00 <= lo < 0xE000:
            chars.add(chr(0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00)))
        elif not 0xD800 <= hi < 0xE000:
            chars.add(chr(hi))
            if lo is not None and not 0xD800 <= lo < 0xE000:
                chars.add(chr(lo))
    return chars


def wanted_characters(paths):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update(EXTRA_CHARS)
    for path in paths:
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            # A file removed since the build was configured: the next configure
            # drops it from the list, so it is only worth a note.
            print(f"subset_font: skipping {path}: {e.strerror}", file=sys.stderr)
            continue
        chars.update(characters_in(data.decode("utf-8", errors="replace")))
    # Controls, the replacement mark of undecodable bytes, byte-order marks and
    # zero-width characters draw nothing.
    for c in list(chars):
        o = ord(c)
        if o < 0x20 or 0x7F <= o < 0xA0 or o in (0xFFFD, 0xFEFF) or 0x200B <= o <= 0x200F:
            chars.discard(c)
    return chars


def covered(font_path, number, chars):
    """Splits chars into those the face has and those it lacks."""
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        return chars, set()
    font = TTFont(font_path, fontNumber=number, lazy=True)
    cmap = font.getBestCmap()
    have = set(c for c in chars if ord(c) in cmap)
    return have, chars - have


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--font", required=True)
    ap.add_argument("--font-number", type=int, default=2)
    ap.add_argument("--pyftsubset", default="/usr/bin/pyftsubset")
    ap.add_argument("--files-from", required=True, help="a file listing one path per line")
    ap.add_argument("--out", required=True)
    ap.add_argument("--record", help="where to keep the last cut's characters")
    args = ap.parse_args()

    with open(args.files_from, encoding="utf-8") as f:
        paths = [line.strip() for line in f if line.strip()]
    have, missing = covered(args.font, args.font_number, wanted_characters(paths))
    if missing:
        shown = "".join(sorted(missing))
        print(f"subset_font: warning: the font has no glyph for {len(missing)} "
              f"character(s): {shown}", file=sys.stderr)
    text = "".join(sorted(have))

    command = [
        args.pyftsubset, args.font,
        f"--font-number={args.font_number}",
        f"--output-file={args.out}",
        f"--layout-features={LAYOUT_FEATURES}",
        # Vertical metrics only serve vertical writing, which the game never uses.
        "--drop-tables+=vhea,vmtx,VORG",
        # Keep the copyright, names, version and licence records.
        "--name-IDs=0,1,2,3,4,5,6,13,14",
        "--name-languages=0x409",
        "--no-glyph-names",
        # A missing character shows as a box rather than as nothing.
        "--notdef-outline",
        "--recommended-glyphs",
    ]
    st = os.stat(args.font)
    recipe = hashlib.sha256("\n".join(
        command + [str(st.st_size), str(int(st.st_mtime))]).encode()).hexdigest()
    record = f"{recipe}\n{text}\n"

    chars_path = args.record or os.path.splitext(args.out)[0] + ".chars.txt"
    try:
        with open(chars_path, encoding="utf-8") as f:
            previous = f.read()
    except OSError:
        previous = None
    if previous == record and os.path.exists(args.out):
        os.utime(args.out)
        print(f"subset_font: {os.path.basename(args.out)} unchanged "
              f"({len(text)} characters, {os.path.getsize(args.out) // 1024} KB)")
        return 0

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    text_path = args.out + ".text.tmp"
    with open(text_path, "w", encoding="utf-8") as f:
        f.write(text)
    tmp_out = args.out + ".tmp"
    command[command.index(f"--output-file={args.out}")] = f"--output-file={tmp_out}"
    command.append(f"--text-file={text_path}")
    result = subprocess.run(command)
    os.remove(text_path)
    if result.returncode != 0:
        if os.path.exists(tmp_out):
            os.remove(tmp_out)
        print(f"subset_font: pyftsubset failed with status {result.returncode}", file=sys.stderr)
        return 1
    os.replace(tmp_out, args.out)
    with open(chars_path, "w", encoding="utf-8") as f:
        f.write(record)
    cjk = sum(1 for c in text if 0x3400 <= ord(c) <= 0x9FFF or 0xF900 <= ord(c) <= 0xFAFF)
    print(f"subset_font: {os.path.basename(args.out)}: {len(text)} characters "
          f"({cjk} Chinese), {os.path.getsize(args.out) // 1024} KB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
