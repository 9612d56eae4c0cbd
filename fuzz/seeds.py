#!/usr/bin/env python3
"""Writes the seed corpus and the dictionary of each fuzz target from the
project's own files: scenes, templates, the item catalogue, the scripts and
the save vectors. Usage: seeds.py REPO OUT; OUT/seeds/TARGET/ and
OUT/dict/TARGET.dict are rewritten, nothing in the source tree changes."""
import hashlib
import json
import pathlib
import re
import shutil
import sys

SEP = "\n%%\n"  # between the files of one input (fuzz/FuzzSupport.h)

repo = pathlib.Path(sys.argv[1]).resolve()
out = pathlib.Path(sys.argv[2]).resolve()
assets = repo / "assets"
tests = repo / "tests"


def text(p):
    return p.read_text(encoding="utf-8")


seeds = {name: [] for name in ("json", "scene", "prefs", "script", "items", "nrbf", "svg")}

all_json = sorted(assets.rglob("*.json")) + sorted((tests / "data").rglob("*.json"))
seeds["json"] = [text(p) for p in all_json]

scenes = sorted((assets / "scenes").glob("*.json")) + sorted((tests / "data" / "scenes").glob("*.json"))
templates = sorted((assets / "templates").rglob("*.json")) + sorted((tests / "data" / "templates").glob("*.json"))
seeds["scene"] = [text(p) for p in scenes]
# A template placed by an include from the fuzzer's own file, and one laid over
# with "set" overrides of its root's first behaviour.
for t in templates:
    body = text(t)
    seeds["scene"].append('{"objects": [{"include": "fz/i0.json"}]}' + SEP + body)
    try:
        root = json.loads(body)
        first = root.get("behaviours", [{}])[0].get("type")
    except (ValueError, AttributeError, IndexError):
        first = None
    if first:
        over = {"include": "fz/i0.json", "name": "Placed", "set": {first + ".enabled": False}}
        seeds["scene"].append(json.dumps({"objects": [over]}, ensure_ascii=False) + SEP + body)

# Each data file a scene or template names (an include, a template field, an
# animation controller, the item catalogue), given as the fuzzer's own file.
for p in scenes + templates:
    body = text(p)
    for ref in sorted(set(re.findall(r'"((?:templates|anim|data)/[^"]+\.json)"', body))):
        target = assets / ref
        if target.is_file():
            seeds["scene"].append(body.replace('"' + ref + '"', '"fz/i0.json"') + SEP + text(target))
    if p in templates:
        seeds["scene"].append('{"objects": [' + body + ']}')

catalogue = text(assets / "data" / "items.json")
slot = text(assets / "templates" / "bag" / "Slot.json")
seeds["items"] = [catalogue, catalogue.replace('"templates/bag/Slot.json"', '"fz/i0.json"') + SEP + slot]

prefs_files = [
    '{"float": {"bgmValue": 0.6, "sfxValue": 0.8}, "int": {"gameStageInt": 2, "textSpeed": 1}}',
    '{"float": {}, "int": {}}',
    '{"float": {"x": 1e-45}, "int": {"y": -2147483648, "z": 2147483647}}',
]
seeds["prefs"] = prefs_files + [prefs_files[0] + SEP + prefs_files[1], SEP + prefs_files[0], "{" + SEP + prefs_files[2]]

scripts = sorted((tests / "scripts").rglob("*.jxs"))
seeds["script"] = [text(p) for p in scripts]
seeds["script"].append(
    "scene FuzzScene\ntap /Canvas/Ok\nexpect text /Canvas/Ok/Label \"好\"\nexpect active /Hidden false\n"
    "seconds 0.6\nexpect active /Hidden true\nhold Right 0.5\nexpect position /Walker x 2.5 0.1\n"
    "finger down 1 /Canvas/Volume\nfinger move 1 100 300\nfinger up 1\nset pref int k 3\nexpect pref int k 3\n")

nrbf = sorted((tests / "data" / "nrbf").glob("*.dat"))

for name, items in seeds.items():
    d = out / "seeds" / name
    shutil.rmtree(d, ignore_errors=True)
    d.mkdir(parents=True)
    for s in items:
        data = s.encode("utf-8")
        (d / hashlib.sha1(data).hexdigest()).write_bytes(data)
for p in nrbf:
    shutil.copy(p, out / "seeds" / "nrbf" / p.name)

# Dictionaries: JSON's own tokens, then every key and every short string value
# the data files use (behaviour types, field names, paths); for scripts, the
# first words of every script line and the key names.
def quoted(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


json_tokens = ["{", "}", "[", "]", ":", ",", '""', "true", "false", "null", "-0", "1e38", "1e-45",
               "0.5", "2147483648", '"\\u0000"', '"\\ud800"', SEP]
words = set()
for p in all_json:
    for m in re.finditer(r'"([ -!#-\[\]-~]{1,40})"', text(p)):  # ASCII words: names, types, paths
        words.add('"' + m.group(1) + '"')
script_words = set()
for p in scripts:
    for line in text(p).splitlines():
        parts = line.split("#")[0].split()
        for w in parts[:3]:
            script_words.add(w)
script_words |= {"FuzzScene", "/Canvas/Ok", "/Canvas/Volume", "/Hidden", "/Walker", "/Canvas/Ok/Label",
                 "true", "false", "1e9", "-1", "nan", "inf", "0x10", "\"", "\\"}

# Every picture of the game, and roots written other ways.
seeds["svg"] = [text(p) for p in sorted((assets / "art").rglob("*.svg"))] + [
    '<?xml version="1.0"?><!-- a comment --><!DOCTYPE svg><svg width="200px" height="100px" '
    'viewBox="10,20,100,50"><rect width="10" height="10"/></svg>',
    "<svg width='1920' height='1080'><linearGradient id='g' x2='0%' y2='100%'><stop offset='50%'/>"
    "</linearGradient><rect width='1920' height='1080' fill='url(#g)'/></svg>",
]

dicts = {
    "json": json_tokens,
    "scene": json_tokens + sorted(words),
    "items": json_tokens + sorted(words),
    "prefs": json_tokens + ['"int"', '"float"', '"bgmValue"', '"gameStageInt"', "1e39", "-1e39", "4294967296",
                            "9223372036854775808", "18446744073709551616"],
    "script": sorted(script_words),
    "svg": ["<svg", "<svg ", "width=", "height=", "viewBox=", "preserveAspectRatio=", "style=", "userSpaceOnUse",
            "<linearGradient", "<radialGradient", "<stop", "<!--", "-->", "<?", "?>", "<!DOCTYPE", "\"", "'", "%",
            "px", "cm", "1e30", "-0", "nan", "/>", ">", "\ufeff"],
}
(out / "dict").mkdir(parents=True, exist_ok=True)
for name, toks in dicts.items():
    lines = []
    for t in toks:
        esc = "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else
                      ("\\" + c if c in '"\\' else "".join("\\x%02X" % b for b in c.encode("utf-8")))
                      for c in t)
        lines.append('"' + esc + '"')
    (out / "dict" / (name + ".dict")).write_text("\n".join(sorted(set(lines))) + "\n")
