#!/usr/bin/env python3
"""Converts the food composition table into the reference files of the food tables.

Reads   sources/food_composition/cfct6_foods.csv, cfct6_categories.csv (6th edition),
        sources/food_composition/cfct_supplement_foods.csv, cfct_2002_2009_categories.csv
        (categories 14-18 and 20 of the 2002/2009 editions), sources/food_composition/qc/qc_pass2.py
        (the consistency checks of the quality pass, for the notes of flagged foods),
        mapping/food_normal_cat.tsv, mapping/food_subcategories.tsv, mapping/common_foods.txt,
        food_aliases.tsv, starter_keywords.txt, starter_dishes.tsv
Writes  reference/food_cat_big.tsv, food_cat_detial.tsv, food_normal_cat.tsv, food_nutr.tsv,
        reference/food_nutr_quality.tsv (source, quality flag and note of every food),
        reference/food_alias.tsv (one row per alias and food, in the list's order),
        reference/starter_food_e_cat.tsv, starter_food_m_a.tsv, starter_food_m_b.tsv (the dish
        keywords and dishes a new database starts with),
        reference/dris_low.tsv, and food_nutr_changes.tsv (the renumbered and renamed foods).

SPELL and xiancat are not written here: the program computes them when it loads the data
(make_spell_code of the name, and the food classification).
"""

import collections
import importlib.util
import re

from reftsv import MAPPING, NULL, REFERENCE, ROOT, SOURCES, dec, fmt, read_csv, write_tsv

FOOD_SOURCES = SOURCES / "food_composition"

VALUE_COLUMNS = (
    "FOODISH WATER ENERGY ENERGY_KJ PROTEIN FAT CARBOHYDRA FIBER CHOLESTEROL ASH VITA RETINOL CAROTENE "
    "THIAMIN RIBOFLAVIN NIACIN VITC VITE A_VIT_E CA P K NA MG FE ZN SE CU MN I VITB6 FOLATE"
).split()
FOOD_COLUMNS = ["FOODID", "FOODNAME"] + VALUE_COLUMNS + ["REMARK", "CAT", "BIGCAT", "mincat"]

# Where a food's values come from (food_nutr_quality.source).
SOURCE_6TH = "cfct6"
SOURCE_2002 = "cfct2002"

# The four values a food's energy and its split rest on; a food missing one is "incomplete".
ENERGY_BASIS = [("ENERGY", "能量"), ("PROTEIN", "蛋白质"), ("FAT", "脂肪"), ("CARBOHYDRA", "碳水化合物")]

# Values printed so in the book but doubtful (the quality pass's PRINTED_DOUBTS), in the words
# the food list shows.
PRINTED_DOUBTS_ZH = {
    "011101": "镁 4 mg（原书如此；各种小麦粉为 32–105 mg）",
    "011208": "铁 0.0 mg（原书如此；其他小麦粉为 0.6–3.0 mg）",
    "042122": "钾 18 mg（原书如此；其他鲜豆类为 112–478 mg）",
    "042201": "镁 1 mg（原书如此；其他鲜豆类为 16–70 mg）",
    "102101": "核黄素 6.68 mg（原书如此；其他奶粉至多 2.3 mg）",
    "109009": "视黄醇 2.9 μg，维生素A 却为 29 μg（原书如此）",
    "132407": "钙 55 mg（原书如此；其他配方食品为 300–756 mg）",
    "085201": "铜 14.74 mg（原书如此；其他畜类心脏为 0.26–0.37 mg）",
    "094201": "尼克酸 43.0 mg（原书如此；其他禽类肝脏为 6.9–22.1 mg）",
    "219033": "锌 120 mg（原书如此）",
}
PER_SERVING_ZH = "原书数值为每份而非每 100 g，能量和三大营养素已去掉"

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


def load_quality_checks():
    """The checks of the quality pass (qc/qc_pass2.py, copied with the sources): the same
    bounds and tolerances the flags were set with."""
    path = FOOD_SOURCES / "qc" / "qc_pass2.py"
    module_spec = importlib.util.spec_from_file_location("qc_pass2", path)
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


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
    return changes


def disambiguate_supplement(supplement, taken):
    """A supplement food whose name is already used (by the 6th edition or an earlier supplement
    row) gets its food number; the 6th edition's names are never changed by the supplement."""
    changes = []
    for f in sorted(supplement, key=lambda x: x["FOODID"]):
        if f["FOODNAME"] in taken:
            old = f["FOODNAME"]
            f["FOODNAME"] = f"{old}（{f['FOODID']}）"
            changes.append((f["FOODID"], "名称", old, f["FOODNAME"]))
        taken.add(f["FOODNAME"])
    return changes


def rich_foods(foods, column, common):
    """The common foods richest in one nutrient: for each common base name the highest confirmed
    value per 100 g edible part of a food without a quality flag, the top RICH_IN_COUNT names."""
    best = {}
    for f in foods:
        base = base_name(f["FOODNAME"])
        if base not in common or f["FOODID"].startswith(NOT_KITCHEN_PREFIXES) or f["QC_FLAG"]:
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


def check_texts(qc, row, supplement):
    """What the remaining consistency checks find in a row, in the words the food list shows.
    The supplement's documented energy conventions (kJ factors, alcohol) are not findings, as in
    the quality pass."""
    by_design = supplement and set(row["QC_CHECKS_FAILED"].split()) & {
        "KJ_FACTORS", "ENERGY_EXCLUDES_ALCOHOL", "KCAL_KJ"}
    texts = []
    for check, _columns, detail in qc.checks(row):
        if by_design and check in ("KCAL_KJ", "ATWATER"):
            continue
        if check == "SUM100":
            texts.append(f"水分、蛋白质、脂肪、碳水化合物与灰分之和为 {detail.split()[-1]} g，与 100 g 相差较大")
        elif check == "KCAL_KJ":
            label = "（均为标签值）" if row["FOODID"].startswith("13") else ""
            texts.append(f"能量 {row['ENERGY']} kCal 与 {row['ENERGY_KJ']} kJ 不一致{label}")
        elif check == "ATWATER":
            calc = detail.split()[-1]
            texts.append(f"能量 {row['ENERGY']} kCal 与按蛋白质、脂肪、碳水化合物算得的约 {calc} kCal 不符")
        elif check == "VITE_SUM":
            texts.append("维生素E各组分之和与总量不符")
        elif check == "DRYMATTER":
            texts.append(f"能量 {row['ENERGY']} kCal 与水分 {row['WATER']} g 不相称")
        elif check == "VITA_RAE":
            texts.append("维生素A与视黄醇、胡萝卜素不相符")
        else:
            raise SystemExit(f"{row['FOODID']}: check {check} ({detail}) left after the quality pass")
    return texts


def quality_of(qc, row, supplement):
    """(flag, note) of a food: the source's QC_FLAG, and what is doubtful or missing."""
    flag = row["QC_FLAG"]
    if flag not in ("", "suspect", "incomplete"):
        raise SystemExit(f"{row['FOODID']}: unknown quality flag {flag}")
    missing = [zh for column, zh in ENERGY_BASIS if not row[column].strip()]
    if bool(missing) != (flag == "incomplete"):
        raise SystemExit(f"{row['FOODID']}: flag {flag!r} but missing {missing}")
    notes = []
    if missing:
        note = "缺少" + "、".join(missing)
        if "能量" in missing and row["ENERGY_KJ"].strip():
            note += f"（只有 {row['ENERGY_KJ']} kJ）"
        notes.append(note)
    if not supplement and row["FOODID"] in qc.PER_SERVING:
        notes.append(PER_SERVING_ZH)
    notes += check_texts(qc, row, supplement)
    if not supplement and row["FOODID"] in PRINTED_DOUBTS_ZH:
        notes.append(PRINTED_DOUBTS_ZH[row["FOODID"]])
    if flag == "suspect" and not notes:
        raise SystemExit(f"{row['FOODID']}: suspect without a reason")
    if not flag and notes:
        raise SystemExit(f"{row['FOODID']}: not flagged but {notes}")
    return flag, "；".join(notes)


def read_aliases():
    """data/food_aliases.tsv: alias, then its food numbers separated by blanks."""
    aliases = []
    for r in read_csv(ROOT / "food_aliases.tsv", delimiter="\t"):
        aliases.append((r["alias"], r["foods"].split()))
    return aliases


def shipped_lists(rows, quality):
    """The alias list and the starter library, checked against the foods: every alias and
    ingredient names a food of the table, ingredients only sound ones, under the name the table
    gives it; every keyword of a dish is one of the starter keywords."""
    names = {r[0]: r[1] for r in rows}
    alias_rows = []
    seen = set()
    for alias, foods in read_aliases():
        if alias in seen or not alias.strip():
            raise SystemExit(f"food_aliases.tsv: alias {alias!r} empty or twice")
        seen.add(alias)
        if not foods or len(set(foods)) != len(foods):
            raise SystemExit(f"food_aliases.tsv: {alias}: no foods or a food twice")
        for order, foodid in enumerate(foods, start=1):
            if foodid not in names:
                raise SystemExit(f"food_aliases.tsv: {alias} -> {foodid}: no such food")
            alias_rows.append((alias, foodid, str(order)))
    write_tsv("food_alias", ["alias", "FOODID", "ord"], alias_rows)

    keywords = [k.strip() for k in (ROOT / "starter_keywords.txt").read_text(encoding="utf-8").splitlines()
                if k.strip()]
    if len(set(keywords)) != len(keywords) or len(keywords) > 48:
        raise SystemExit("starter_keywords.txt: a keyword twice, or more than the chooser's 48")
    write_tsv("starter_food_e_cat", ["id", "cname"], [(str(i), k) for i, k in enumerate(keywords, start=1)])

    dishes = {}
    ingredients = []
    for r in read_csv(ROOT / "starter_dishes.tsv", delimiter="\t"):
        dish, foodid = r["dish"], r["FOODID"]
        if foodid not in names:
            raise SystemExit(f"starter_dishes.tsv: {dish}: no food {foodid}")
        if names[foodid] != r["food"]:
            raise SystemExit(f"starter_dishes.tsv: {dish}: {foodid} is {names[foodid]}, not {r['food']}")
        if quality[foodid][1]:
            raise SystemExit(f"starter_dishes.tsv: {dish}: {foodid} {r['food']} is {quality[foodid][1]}")
        weight = dec(r["W"])
        if weight is None or weight <= 0:
            raise SystemExit(f"starter_dishes.tsv: {dish}: weight {r['W']!r}")
        if dish not in dishes:
            for k in r["keywords"].split(","):
                if k not in keywords:
                    raise SystemExit(f"starter_dishes.tsv: {dish}: keyword {k} is not a starter keyword")
            dishes[dish] = (len(dishes) + 1, r["keywords"])
        elif dishes[dish][1] != r["keywords"]:
            raise SystemExit(f"starter_dishes.tsv: {dish}: keywords differ between its rows")
        bh = dishes[dish][0]
        if any(i[0] == str(bh) and i[1] == foodid for i in ingredients):
            raise SystemExit(f"starter_dishes.tsv: {dish}: {foodid} twice")
        ingredients.append((str(bh), foodid, r["food"], fmt(weight)))
    write_tsv("starter_food_m_a", ["BH", "CNAME", "CATNAME"],
              [(str(bh), dish, kw) for dish, (bh, kw) in dishes.items()])
    write_tsv("starter_food_m_b", ["BH", "FBH", "FFN", "W"], ingredients)


def category_tables(cfct6_categories, categories_2002, subcats, normal, supplement):
    """food_cat_big: every big category with foods, named as in the 2002/2009 list; food_cat_detial:
    the 6th edition's sub-categories and those of the supplement's categories that have foods."""
    names_2002 = {}
    subs_2002 = {}
    for c in categories_2002:
        names_2002.setdefault(c["big_cat"], c["big_cat_name"])
        subs_2002[(c["big_cat"], c["sub_cat"])] = c["sub_cat_name"]

    detail = []
    for c in cfct6_categories:
        detail.append((c["big_cat"], c["sub_cat"], c["sub_cat_name"]))
    supplement_subs = sorted({(f["FOODID"][:2], f["FOODID"][2], f["SUB_CAT_NAME"]) for f in supplement})
    for big, sub, name in supplement_subs:
        if subs_2002.get((big, sub)) != name:
            raise SystemExit(f"supplement sub-category {big}-{sub} {name} is not in the 2002/2009 list")
        detail.append((big, sub, name))

    rows = []
    for big, sub, name in detail:
        key = (big, sub)
        if key not in subcats:
            raise SystemExit(f"sub-category {key} has no class in mapping/food_subcategories.tsv")
        if subcats[key]["sub_cat_name"] != name:
            raise SystemExit(f"sub-category {key}: name differs from the mapping")
        rows.append((int(big), int(sub), name, subcats[key]["bid"]))
    if len(subcats) != len(rows):
        raise SystemExit("mapping/food_subcategories.tsv names sub-categories the tables lack")
    normal_ids = {int(r["id"]) for r in normal}
    for s in subcats.values():
        for code in s["cat"].split(","):
            if int(code) not in normal_ids:
                raise SystemExit(f"statistics category {code} is not in food_normal_cat")

    bigs = sorted({big for big, _, _ in detail})
    for big in bigs:
        if big not in names_2002:
            raise SystemExit(f"big category {big} is not in the 2002/2009 list")
    if len(bigs) != 21:
        raise SystemExit(f"{len(bigs)} big categories, expected 21")
    return [(str(int(b)), names_2002[b]) for b in bigs], sorted(rows)


def main():
    qc = load_quality_checks()
    foods = read_csv(FOOD_SOURCES / "cfct6_foods.csv")
    supplement = read_csv(FOOD_SOURCES / "cfct_supplement_foods.csv")
    cfct6_categories = read_csv(FOOD_SOURCES / "cfct6_categories.csv")
    categories_2002 = read_csv(FOOD_SOURCES / "cfct_2002_2009_categories.csv")
    normal = read_csv(MAPPING / "food_normal_cat.tsv", delimiter="\t")
    subcats = {(r["big_cat"], r["sub_cat"]): r for r in read_csv(MAPPING / "food_subcategories.tsv", "\t")}
    common = set()
    for line in (MAPPING / "common_foods.txt").read_text(encoding="utf-8").splitlines():
        if not line.startswith("#"):
            common.update(line.split())

    # Quality notes and dris_low read the rows as the sources give them, before any renaming.
    quality = {}
    for f in foods:
        quality[f["CODE_6TH"]] = (SOURCE_6TH,) + quality_of(qc, f, False)
    for f in supplement:
        quality[f["FOODID"]] = (SOURCE_2002,) + quality_of(qc, f, True)
    originals = [dict(f) for f in foods]

    changes = renumber(foods) + disambiguate(foods)
    taken = {f["FOODNAME"] for f in foods}
    if len(taken) != len(foods):
        raise SystemExit("food names still not unique")
    changes += disambiguate_supplement(supplement, taken)
    by_id = {}
    for f in foods:
        by_id[f["FOODID"]] = quality[f["CODE_6TH"]]
    for f in supplement:
        if f["FOODID"] in by_id or not re.fullmatch(r"\d{6}", f["FOODID"]):
            raise SystemExit(f"supplement food number {f['FOODID']} unusable")
        by_id[f["FOODID"]] = quality[f["FOODID"]]

    big, detail = category_tables(cfct6_categories, categories_2002, subcats, normal, supplement)
    write_tsv("food_cat_big", ["catid", "catname"], big)
    write_tsv("food_cat_detial", ["sid", "cid", "cname", "bid"],
              [(str(s), str(c), n, b) for s, c, n, b in detail])
    write_tsv("food_normal_cat", ["id", "catname"],
              [(str(int(r["id"])), r["catname"]) for r in sorted(normal, key=lambda r: int(r["id"]))])

    rows = []
    for f in sorted(foods + supplement, key=lambda x: x["FOODID"]):
        code = f["FOODID"]
        sub = subcats[(code[:2], code[2])]
        values = []
        for column in VALUE_COLUMNS:
            value = dec(f[column])
            if value is not None and (value < 0 or value.as_tuple().exponent < -4):
                raise SystemExit(f"{code} {column}: unusable value {f[column]}")
            values.append(fmt(value))
        if "\t" in f["FOODNAME"] or not f["FOODNAME"].strip():
            raise SystemExit(f"{code}: unusable name {f['FOODNAME']!r}")
        rows.append([code, f["FOODNAME"]] + values + [f["REMARK"].strip(), sub["cat"], sub["bid"],
                                                     str(int(code[:2]))])
    if len({r[0] for r in rows}) != len(rows) or len({r[1] for r in rows}) != len(rows):
        raise SystemExit("food numbers or names not unique")
    write_tsv("food_nutr", FOOD_COLUMNS, rows)
    write_tsv("food_nutr_quality", ["FOODID", "source", "qc_flag", "qc_note"],
              [(r[0],) + by_id[r[0]] for r in rows])
    flags = collections.Counter((q[0], q[1]) for q in by_id.values())
    print("  " + ", ".join(f"{s} {f or 'sound'}: {n}" for (s, f), n in sorted(flags.items())))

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

    shipped_lists(rows, by_id)


if __name__ == "__main__":
    main()
