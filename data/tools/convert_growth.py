#!/usr/bin/env python3
"""Converts the WHO Child Growth Standards into the ten growth tables.

Reads   sources/who_growth/sd_tables/*.csv (WHO's printed SD tables, monthly and per 0.5 cm)
        sources/who_growth/lms_anthro/wflanthro.txt, wfhanthro.txt (WHO LMS per 0.1 cm)
Writes  reference/code_{boy,girl}_w_h_060m.tsv, code_{boy,girl}_header.tsv,
        reference/code_height_weight_{boy,girl}_map.tsv, code_{boy,girl}_fat.tsv

- w_h_060m (months 0..60): weight-for-age (sd3neg..sD3, median M) and length/height-for-age
  (nd3neg..ND3, median n) as WHO prints them. Month 24 is printed twice, as recumbent length
  and as standing height; the table takes standing height, the measure used from 24 months on.
- header (months 0..60): head circumference-for-age as printed.
- height_weight map: weight-for-length below 65 cm and weight-for-height from 65 to 120 cm, by
  0.1 cm: each value is M * (1 + L*S*z)^(1/L) for z = -3..+3 from WHO's LMS of that length,
  rounded half up to 0.1 kg as WHO rounds its printed tables. Every 0.5 cm row therefore equals
  the printed table; the script checks that.
- fat (same heights): M = the weight-for-height median of the map, sd1/sd2/sd3/sd5 = 110 %,
  120 %, 130 % and 150 % of it (overweight, mild, moderate and severe obesity).
"""

import decimal

from reftsv import SOURCES, dec, fmt, read_csv, write_tsv

SEXES = {"1": "boy", "2": "girl"}
Z = (-3, -2, -1, 0, 1, 2, 3)
SD_FIELDS = ("SD3neg", "SD2neg", "SD1neg", "SD0", "SD1", "SD2", "SD3")
FAT_SHARES = (decimal.Decimal("1.1"), decimal.Decimal("1.2"), decimal.Decimal("1.3"), decimal.Decimal("1.5"))
TENTH = decimal.Decimal("0.1")
FIRST_CM = decimal.Decimal(45)
SWITCH_CM = decimal.Decimal(65)
LAST_CM = decimal.Decimal(120)


def printed(row):
    return [dec(row[f]) for f in SD_FIELDS]


def lms_values(l, m, s):
    """The -3..+3 SD values of an LMS row, rounded to 0.1 like WHO's printed tables."""
    out = []
    for z in Z:
        value = m * (s * z).exp() if l == 0 else m * (1 + l * s * z) ** (1 / l)
        out.append(value.quantize(TENTH, rounding=decimal.ROUND_HALF_UP))
    return out


def main():
    sd = SOURCES / "who_growth" / "sd_tables"
    wfa = read_csv(sd / "wfa_0_60_months.csv")
    lhfa = read_csv(sd / "lhfa_0_60_months.csv")
    hcfa = read_csv(sd / "hcfa_0_60_months.csv")
    wfl_print = read_csv(sd / "wfl_45_110_cm.csv")
    wfh_print = read_csv(sd / "wfh_65_120_cm.csv")
    lms = SOURCES / "who_growth" / "lms_anthro"
    wfl = read_csv(lms / "wflanthro.txt", delimiter="\t")
    wfh = read_csv(lms / "wfhanthro.txt", delimiter="\t")

    for code, name in SEXES.items():
        weight = {int(r["month"]): printed(r) for r in wfa if r["sex"] == code}
        height = {}
        for r in lhfa:
            if r["sex"] != code:
                continue
            month = int(r["month"])
            # Month 24 is printed as length (L) and as height (H): standing height wins.
            if month not in height or r["measure"] == "H":
                height[month] = printed(r)
        head = {int(r["month"]): printed(r) for r in hcfa if r["sex"] == code}
        months = range(0, 61)
        for table in (weight, height, head):
            if sorted(table) != list(months):
                raise SystemExit(f"{name}: months 0..60 expected")

        write_tsv(f"code_{name}_w_h_060m",
                  "mon sd3neg sd2neg sd1neg M sD1 sD2 sD3 nd3neg nd2neg nd1neg n ND1 ND2 ND3".split(),
                  [[str(m)] + [fmt(v) for v in weight[m] + height[m]] for m in months])
        write_tsv(f"code_{name}_header", "mon sd3neg sd2neg sd1neg M sD1 sD2 sD3".split(),
                  [[str(m)] + [fmt(v) for v in head[m]] for m in months])

        # Weight for length (< 65 cm) and for height (65..120 cm) by 0.1 cm.
        rows = {}
        for source, key in ((wfl, "length"), (wfh, "height")):
            for r in source:
                if r["sex"] != code:
                    continue
                cm = dec(r[key])
                if (key == "length") != (cm < SWITCH_CM) or cm > LAST_CM:
                    continue
                rows[cm] = lms_values(dec(r["l"]), dec(r["m"]), dec(r["s"]))
        expected = [FIRST_CM + TENTH * i for i in range(int((LAST_CM - FIRST_CM) / TENTH) + 1)]
        if sorted(rows) != expected:
            raise SystemExit(f"{name}: heights 45.0..120.0 by 0.1 cm expected")
        for source, key in ((wfl_print, "length_cm"), (wfh_print, "height_cm")):
            for r in source:
                cm = dec(r[key])
                if r["sex"] != code or (key == "length_cm") != (cm < SWITCH_CM):
                    continue
                if rows[cm] != printed(r):
                    raise SystemExit(f"{name} {cm} cm: computed {rows[cm]}, printed {printed(r)}")
        heights = sorted(rows)
        write_tsv(f"code_height_weight_{name}_map", "Height sdl3 sdl2 sdl1 M sdm1 sdm2 sdm3".split(),
                  [[fmt(h, 1)] + [fmt(v) for v in rows[h]] for h in heights])
        write_tsv(f"code_{name}_fat", "H M sd1 sd2 sd3 sd5".split(),
                  [[fmt(h, 1), fmt(rows[h][3])] + [fmt(rows[h][3] * f) for f in FAT_SHARES] for h in heights])


if __name__ == "__main__":
    main()
