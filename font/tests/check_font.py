"""Reads the built font back with fontTools and checks it against the code tables, derived here
independently from the shared rule data: coverage, glyph names, composites, advances; and its metrics
against the ones the compiler published beside it in skeletons.json, which the page reads."""
import json
import sys

from fontTools.ttLib import TTFont

ASCII_MAPPED = " !#$%&()*+-.0123456789:=@" + "ABCDEFGIJKLMNOPQRSTUVWXYZ" + "^_" + "abcdefgijklmnopqrstuvwxyz"
ASCII_UNMAPPED = "\"',/;<>?Hh[\\]`{|}~"


def tables(rules):
    parts = rules["vowelParts"]
    ones = sorted([v.lower() for v in rules["vowels"]] + rules["bareConsonants"])
    longer = []
    for row in rules["onsets"]:
        ps = parts if row["parts"] == "all" else row["parts"]
        longer += [o + p for o in row["onsets"] for p in ps if p not in row.get("except", [])]
    longer.sort(key=lambda s: s.encode())
    first, coda = int(rules["firstSyllable"], 16), int(rules["firstCoda"], 16)
    syl = {s: first + i for i, s in enumerate(ones + longer)}
    ncoda = {s: coda + i for i, s in enumerate(longer)}
    return syl, ncoda


def main():
    font_path, rules_path, skeletons_path = sys.argv[1], sys.argv[2], sys.argv[3]
    rules = json.load(open(rules_path, encoding="utf-8"))
    skeletons = json.load(open(skeletons_path, encoding="utf-8"))
    em, asc, desc, gap = (skeletons[k] for k in ("unitsPerEm", "ascender", "descender", "lineGap"))
    middle, weight = skeletons["middleY"], skeletons["weight"]
    syl, ncoda = tables(rules)
    font = TTFont(font_path)
    problems = []

    def check(cond, text):
        if not cond:
            problems.append(text)

    check(len(syl) == 457 and len(ncoda) == 435, "derived table sizes")
    check(font["head"].unitsPerEm == em, "units per em")
    hhea, os2 = font["hhea"], font["OS/2"]
    check((hhea.ascent, hhea.descent, hhea.lineGap) == (asc, desc, gap), "hhea metrics")
    check((os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap) == (asc, desc, gap), "OS/2 metrics")
    check(desc < middle < asc, f"middle {middle} inside the line {desc}..{asc}")
    check("GSUB" not in font and "GPOS" not in font, "no substitution or positioning tables")
    check(font["post"].formatType == 2.0, "post version 2")
    names = font["name"]
    check(names.getDebugName(1) == "MandombeSingle", "family name")

    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    glyf = font["glyf"]
    mark = int(rules["mark"], 16)
    check(cmap.get(mark) == "mdb_nasal_mark", "mark name")
    check(hmtx[cmap.get(mark, ".notdef")][0] == 0, "mark advance 0")
    for spelling, cp in syl.items():
        name = cmap.get(cp)
        check(name == "mdb_" + spelling.upper(), f"{spelling}: U+{cp:04X} is {name}")
        if name:
            check(1305 <= hmtx[name][0] <= 3005, f"{name}: advance {hmtx[name][0]}")
            g = glyf[name]
            check(not g.isComposite() and g.numberOfContours > 0, f"{name}: simple glyph with ink")
            if not g.isComposite() and g.numberOfContours > 0:
                # Strokes of different weights may reach the top and the bottom: half a weight of slack.
                centre = (g.yMin + g.yMax) / 2
                check(abs(centre - middle) <= weight / 2, f"{name}: ink centred at {centre}, not near {middle}")
    for spelling, cp in ncoda.items():
        name = cmap.get(cp)
        check(name == "mdb_nasal_" + spelling.upper(), f"{spelling}: U+{cp:04X} is {name}")
        if not name:
            continue
        g = glyf[name]
        comps = g.components if g.isComposite() else []
        ok = (len(comps) == 2 and comps[0].glyphName == "mdb_" + spelling.upper() and (comps[0].x, comps[0].y) == (0, 0)
              and comps[1].glyphName == "mdb_nasal_mark")
        check(ok, f"{name}: composite of its plain glyph at (0, 0) and the mark")
        if ok:
            g.recalcBounds(glyf)
            check(desc <= g.yMin and g.yMax <= asc, f"{name}: ink within the line ({g.yMin}..{g.yMax})")
            check(hmtx[name][0] == hmtx["mdb_" + spelling.upper()][0], f"{name}: advance of its plain glyph")
    for ch, cp in rules["punctuation"]:
        cp = int(cp, 16)
        name = cmap.get(cp)
        check(name is not None, f"{ch}: U+{cp:04X} unmapped")
        if name and cp >= 0xE000:
            check(name == f"mandombe_pua_{cp:04X}", f"{ch}: name {name}")
        if name:
            check(731 <= hmtx[name][0] <= 1462, f"{name}: advance {hmtx[name][0]}")
    for ch in ASCII_MAPPED:
        check(ord(ch) in cmap, f"ASCII {ch!r} unmapped")
    for ch in ASCII_UNMAPPED:
        check(ord(ch) not in cmap, f"ASCII {ch!r} must stay unmapped")
    expected = set(syl.values()) | set(ncoda.values()) | {mark} | {int(c, 16) for _, c in rules["punctuation"]}
    expected |= {ord(c) for c in ASCII_MAPPED}
    check(set(cmap) == expected, f"unexpected code points: {sorted(hex(c) for c in set(cmap) ^ expected)[:10]}")

    for p in problems[:40]:
        print("FAIL", p)
    print(f"{len(cmap)} code points, {len(font.getGlyphOrder())} glyphs, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
