#!/usr/bin/env python3
"""Converts the Chinese DRIs 2023 (ages 1 to 18, both sexes) into the published rows of dris_v2.

Reads   sources/dris/cn_dris_2023_children_1_18_by_age.csv, checked cell by cell against
        sources/dris/cn_dris_2023_long.csv (the book's tables, one value per row)
Writes  reference/dris_v2.tsv

Rules (see reference/PROVENANCE.md):
- sid = 2023 * 1000 + age * 10 + sex code (1 男, 0 女); called = "2023版" + age + "岁" + sex.
- ENGK: EER at physical activity level II (the only level printed for ages 1 to 5).
- PR: protein RNI. CARB: the lower bound of the carbohydrate energy share in grams,
  ENGK * st_carb_l / 100 / 4 rounded half up to one decimal, where the book publishes that share
  (every age 1 to 18); the carbohydrate EAR where it does not. The EAR (120 g) alone lets almost
  any menu pass: a menu is judged by whether it reaches the standard.
- FA_R: the fat AI where the book gives one (35 %E, ages 1 to 3), else the middle of the AMDR;
  FA_W = ENGK * FA_R / 100 / 9, 4 decimals.
- VA, Vb1, VB2, VB3, VC, CA, ZN, Fe, SE: RNI; VE: AI.
- st_pr_low/st_pr_h, st_carb_l/st_carb_h, st_fat_l/st_fat_h: the AMDR; empty where the book
  prints none (protein and fat for ages 1 to 3).
- st_hieg_pr_l: 50 (no published per-age value was found).
"""

import decimal

from reftsv import NULL, SOURCES, dec, fmt, read_csv, write_tsv

EDITION = 2023
HIGH_QUALITY_PROTEIN_SHARE = decimal.Decimal(50)
COLUMNS = (
    "sid called AGE sex ENGK PR FA_R FA_W VA CARB Vb1 VB2 VB3 VC VE CA ZN Fe SE "
    "st_pr_low st_pr_h st_carb_l st_carb_h st_fat_l st_fat_h st_hieg_pr_l st_year"
).split()
SEX = {"M": ("男", 1), "F": ("女", 0)}
CARB_RULE = []  # (age, sex, ENGK, st_carb_l, CARB shipped, carbohydrate EAR), printed for the provenance

# by-age column -> (nutrient, value type, value field) of the long file
CHECKS = {
    "eer_pal_II_kcal": ("energy", "EER", "value"),
    "protein_rni_g": ("protein", "RNI", "value"),
    "protein_amdr_low_pctE": ("protein", "AMDR", "value_low"),
    "protein_amdr_high_pctE": ("protein", "AMDR", "value_high"),
    "fat_ai_pctE": ("fat", "AI", "value"),
    "fat_amdr_low_pctE": ("fat", "AMDR", "value_low"),
    "fat_amdr_high_pctE": ("fat", "AMDR", "value_high"),
    "carb_ear_g": ("carbohydrate", "EAR", "value"),
    "carb_amdr_low_pctE": ("carbohydrate", "AMDR", "value_low"),
    "carb_amdr_high_pctE": ("carbohydrate", "AMDR", "value_high"),
}


def published(long_rows, nutrient, value_type, age, sex, field):
    """The long file's value for an age in years (energy at activity level II), or None when
    the book prints none."""
    months = age * 12
    found = []
    for r in long_rows:
        if r["nutrient"] != nutrient or r["value_type"] != value_type or r["sex"] != sex:
            continue
        if r["is_increment"] or r["pal"] != ("II" if value_type == "EER" else ""):
            continue
        if not r["age_from_months"]:
            continue
        lo = int(r["age_from_months"])
        hi = int(r["age_to_months"]) if r["age_to_months"] else 10**6
        if lo <= months <= hi:
            found.append(dec(r[field]))
    if len(found) > 1:
        raise SystemExit(f"{nutrient} {value_type} age {age} {sex}: {len(found)} rows")
    return found[0] if found else None


def main():
    rows = read_csv(SOURCES / "dris" / "cn_dris_2023_children_1_18_by_age.csv")
    long_rows = read_csv(SOURCES / "dris" / "cn_dris_2023_long.csv")
    out = []
    for r in rows:
        age, sex = int(r["age"]), r["sex"]
        for column, (nutrient, value_type, field) in CHECKS.items():
            if dec(r[column]) != published(long_rows, nutrient, value_type, age, sex, field):
                raise SystemExit(f"{column} age {age} {sex}: by-age file and long file differ")
        sex_text, sex_code = SEX[sex]
        engk = dec(r["eer_pal_II_kcal"])
        if dec(r["fat_ai_pctE"]) is not None:
            fa_r = dec(r["fat_ai_pctE"])
        else:
            fa_r = (dec(r["fat_amdr_low_pctE"]) + dec(r["fat_amdr_high_pctE"])) / 2
        fa_w = engk * fa_r / 100 / 9
        carb_low = dec(r["carb_amdr_low_pctE"])
        carb = engk * carb_low / 100 / 4 if carb_low is not None else dec(r["carb_ear_g"])
        CARB_RULE.append((age, sex_text, fmt(engk), fmt(carb_low), fmt(carb, 1), fmt(dec(r["carb_ear_g"]))))
        values = {
            "sid": str(EDITION * 1000 + age * 10 + sex_code),
            "called": f"{EDITION}版{age}岁{sex_text}",
            "AGE": str(age),
            "sex": sex_text,
            "ENGK": fmt(engk),
            "PR": fmt(dec(r["protein_rni_g"])),
            "FA_R": fmt(fa_r),
            "FA_W": fmt(fa_w, 4),
            "VA": fmt(dec(r["vita_rni_ugRAE"])),
            "CARB": fmt(carb, 1),
            "Vb1": fmt(dec(r["thiamin_rni_mg"])),
            "VB2": fmt(dec(r["riboflavin_rni_mg"])),
            "VB3": fmt(dec(r["niacin_rni_mgNE"])),
            "VC": fmt(dec(r["vitc_rni_mg"])),
            "VE": fmt(dec(r["vite_ai_mg_aTE"])),
            "CA": fmt(dec(r["ca_rni_mg"])),
            "ZN": fmt(dec(r["zn_rni_mg"])),
            "Fe": fmt(dec(r["fe_rni_mg"])),
            "SE": fmt(dec(r["se_rni_ug"])),
            "st_pr_low": fmt(dec(r["protein_amdr_low_pctE"])),
            "st_pr_h": fmt(dec(r["protein_amdr_high_pctE"])),
            "st_carb_l": fmt(dec(r["carb_amdr_low_pctE"])),
            "st_carb_h": fmt(dec(r["carb_amdr_high_pctE"])),
            "st_fat_l": fmt(dec(r["fat_amdr_low_pctE"])),
            "st_fat_h": fmt(dec(r["fat_amdr_high_pctE"])),
            "st_hieg_pr_l": fmt(HIGH_QUALITY_PROTEIN_SHARE),
            "st_year": str(EDITION),
        }
        for column in ("ENGK", "PR", "VA", "CARB", "Vb1", "VB2", "VB3", "VC", "VE", "CA", "ZN", "Fe", "SE"):
            if values[column] == NULL:
                raise SystemExit(f"age {age} {sex}: no value for {column}")
        out.append([values[c] for c in COLUMNS])
    out.sort(key=lambda row: int(row[0]))
    if len(out) != 36 or out[-1][0] != "2023181":
        raise SystemExit("expected ages 1 to 18 of both sexes, the highest sid 2023181")
    write_tsv("dris_v2", COLUMNS, out)
    print("  CARB: age sex ENGK st_carb_l -> CARB (EAR)")
    for age, sex, engk, low, carb, ear in CARB_RULE:
        print(f"    {age} {sex} {engk} {low} -> {carb} ({ear})")


if __name__ == "__main__":
    main()
