#!/usr/bin/env python3
"""Converts the food composition table into the reference files of the food tables.

Reads   sources/food_composition/cfct6_foods.csv, cfct6_categories.csv,
        mapping/food_normal_cat.tsv, mapping/food_subcategories.tsv, mapping/common_foods.txt
Writes  reference/food_cat_big.tsv, food_cat_detial.tsv, food_normal_cat.tsv, food_nutr.tsv,
        reference/dris_low.tsv, and food_nutr_changes.tsv (the renumbered and renamed foods).

SPELL and xiancat are not written here: the program computes them when it loads the data
(make_spell_code of the name, and the food classification).
"""

import collections
import re

from reftsv import MAPPING, NULL, REFERENCE, ROOT, SOURCES, dec, fmt, read_csv, write_tsv

VALUE_COLUMNS = (
    "FOODISH WATER ENERGY ENERGY_KJ PROTEIN FAT CARBOHYDRA FIBER CHOLESTEROL ASH VITA RETINOL CAROTENE "
    "THIAMIN RIBOFLAVIN NIACIN VITC VITE A_VIT_E CA P K NA MG FE ZN SE CU MN I VITB6 FOLATE"
).split()
FOOD_COLUMNS = ["FOODID", "FOODNAME"] + VALUE_COLUMNS + ["REMARK", "CAT", "BIGCAT", "mincat"]

# dris_low: the nutrients the menu evaluation lists, with their food-table columns.
RICH_IN = [
    ("维生素A", "VITA"),
    ("维生素B1", "THIAMIN"),
    ("维生素B2", "RIBOFLAVIN"),
    ("维生素C", "VITC"),
    ("维生素E", "VITE"),
    ("钙", "CA"),
    ("铁", "FE"),
    ("锌", "ZN"),
    ("硒", "SE"),
]
RICH_IN_COUNT = 6
# Not what a kitchen cooks with: infant foods (13), the medicinal and rare foods of 21, wild
# vegetables (048), and products whose name says they are dehydrated, formulas or ready-made
# (smoked, canned, fried, salted, braised, sauced, roasted).
NOT_KITCHEN_PREFIXES = ("13", "21", "048")
NOT_KITCHEN_WORDS = ("脱水", "配方", "熏", "罐头", "炸", "腌", "卤", "酱", "烤", "咸")


def base_name(name):
    return re.split(r"[（\[(]", name, maxsplit=1)[0]


def renumber(foods):
    """The 6th edition's representative values whose six digits another food already uses get the
    first unused number above their own within the same sub-category."""
    used = {f["FOODID"] for f in foods if len(f["FOODID"]) == 6}
    changes = []
    for f in foods:
        code = f["FOODID"]
        if len(code) == 6:
            continue
        if not re.fullmatch(r"\d{6}x", code):
            raise SystemExit(f"unexpected food code {code}")
        n = int(code[:6]) + 1
        while f"{n:06d}" in used:
            n += 1
        new = f"{n:06d}"
        if new[:3] != code[:3]:
            raise SystemExit(f"no free number for {code} in its sub-category")
        used.add(new)
        f["FOODID"] = new
        changes.append((new, "编号", code, new))
    return changes


def disambiguate(foods):
    """Names must be unique: a name the book prints more than once gets the place of sampling
    (REMARK) appended where that tells the foods apart, otherwise the food number."""
    changes = []
    groups = collections.defaultdict(list)
    for f in foods:
        groups[f["FOODNAME"]].append(f)
    for name, members in groups.items():
        if len(members) < 2:
            continue
        remarks = collections.Counter(m["REMARK"] for m in members)
        for m in members:
            if m["REMARK"] and remarks[m["REMARK"]] == 1:
                m["FOODNAME"] = f"{name}（{m['REMARK']}）"
        names = collections.Counter(m["FOODNAME"] for m in members)
        first = True
        for m in sorted(members, key=lambda x: x["FOODID"]):
            if names[m["FOODNAME"]] > 1:
                if not first:
                    m["FOODNAME"] = f"{m['FOODNAME']}（{m['FOODID']}）"
                first = False
        for m in members:
            changes.append((m["FOODID"], "名称", name, m["FOODNAME"]))
    all_names = collections.Counter(f["FOODNAME"] for f in foods)
    if any(n > 1 for n in all_names.values()):
        raise SystemExit("food names still not unique")
    return changes


def rich_foods(foods, column, common):
    """The common foods richest in one nutrient: for each common base name the highest confirmed
    value per 100 g edible part, the top RICH_IN_COUNT names."""
    best = {}
    for f in foods:
        base = base_name(f["FOODNAME"])
        if base not in common or f["FOODID"].startswith(NOT_KITCHEN_PREFIXES):
            continue
        if any(w in f["FOODNAME"] for w in NOT_KITCHEN_WORDS):
            continue
        if column in f["QC_UNCONFIRMED"].split():
            continue
        value = dec(f[column])
        if value is None or value <= 0:
            continue
        if base not in best or value > best[base][0]:
            best[base] = (value, f["FOODID"])
    ranked = sorted(best.items(), key=lambda kv: (-kv[1][0], kv[1][1]))
    return [(name, value, foodid) for name, (value, foodid) in ranked[:RICH_IN_COUNT]]


def main():
    foods = read_csv(SOURCES / "food_composition" / "cfct6_foods.csv")
    categories = read_csv(SOURCES / "food_composition" / "cfct6_categories.csv")
    normal = read_csv(MAPPING / "food_normal_cat.tsv", delimiter="\t")
    subcats = {(r["big_cat"], r["sub_cat"]): r for r in read_csv(MAPPING / "food_subcategories.tsv", "\t")}
    common = set()
    for line in (MAPPING / "common_foods.txt").read_text(encoding="utf-8").splitlines():
        if not line.startswith("#"):
            common.update(line.split())

    # dris_low reads the book's values before any renaming.
    originals = [dict(f) for f in foods]
    changes = renumber(foods) + disambiguate(foods)

    # Category tables.
    big = {}
    detail = []
    for c in categories:
        key = (c["big_cat"], c["sub_cat"])
        if key not in subcats:
            raise SystemExit(f"sub-category {key} has no class in mapping/food_subcategories.tsv")
        if subcats[key]["sub_cat_name"] != c["sub_cat_name"]:
            raise SystemExit(f"sub-category {key}: name differs from the mapping")
        big.setdefault(int(c["big_cat"]), c["big_cat_name"])
        detail.append((int(c["big_cat"]), int(c["sub_cat"]), c["sub_cat_name"], subcats[key]["bid"]))
    if len(subcats) != len(detail):
        raise SystemExit("mapping/food_subcategories.tsv names sub-categories the table lacks")
    normal_ids = {int(r["id"]) for r in normal}
    for s in subcats.values():
        for code in s["cat"].split(","):
            if int(code) not in normal_ids:
                raise SystemExit(f"statistics category {code} is not in food_normal_cat")

    write_tsv("food_cat_big", ["catid", "catname"], [(str(k), v) for k, v in sorted(big.items())])
    write_tsv("food_cat_detial", ["sid", "cid", "cname", "bid"],
              [(str(s), str(c), n, b) for s, c, n, b in sorted(detail)])
    write_tsv("food_normal_cat", ["id", "catname"],
              [(str(int(r["id"])), r["catname"]) for r in sorted(normal, key=lambda r: int(r["id"]))])

    rows = []
    for f in sorted(foods, key=lambda x: x["FOODID"]):
        code = f["FOODID"]
        sub = subcats[(code[:2], code[2])]
        values = []
        for column in VALUE_COLUMNS:
            value = dec(f[column])
            if value is not None and (value < 0 or value.as_tuple().exponent < -4):
                raise SystemExit(f"{code} {column}: unusable value {f[column]}")
            values.append(fmt(value))
        rows.append([code, f["FOODNAME"]] + values + [f["REMARK"].strip(), sub["cat"], sub["bid"],
                                                     str(int(code[:2]))])
    if len({r[0] for r in rows}) != len(rows):
        raise SystemExit("food numbers not unique")
    write_tsv("food_nutr", FOOD_COLUMNS, rows)

    path = ROOT / "food_nutr_changes.tsv"
    lines = ["FOODID\tchange\tbook\tshipped"] + ["\t".join(c) for c in sorted(changes)]
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{path.relative_to(ROOT.parent)}: {len(changes)} changes")

    low = []
    for i, (sname, column) in enumerate(RICH_IN, start=1):
        picked = rich_foods(originals, column, common)
        low.append((str(i), sname, "、".join(name for name, _, _ in picked)))
        print(f"  {sname}: " + " ".join(f"{n}({v}, {c})" for n, v, c in picked))
    write_tsv("dris_low", ["id", "SNAME", "FOODNAME"], low)
    if NULL in (r[1] for r in rows):
        raise SystemExit("a food without a name")


if __name__ == "__main__":
    main()
