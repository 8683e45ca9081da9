#!/usr/bin/env python3
"""Converts the WHO LMS tables and China's WS/T 423-2022 tables into the two z-score tables.

Reads   sources/who_growth/lms_anthro/{weianthro,lenanthro,bmianthro,wflanthro,wfhanthro}.txt
            (WHO Child Growth Standards 2006: by day of age 0..1826, by 0.1 cm)
        sources/who_growth/lms_anthroplus/{wfa,hfa,bfa}who2007.txt
            (WHO Growth Reference 2007, 5-19 years: by whole month)
        sources/who_growth/ws_t_423_2022/*.csv (WS/T 423-2022, percentile and SD tables)
Writes  reference/who_lms.tsv, reference/cn_growth_2022.tsv

who_lms: one row per indicator, sex and x with WHO's L, M, S as published.
- indicator wfa, hfa, bfa: `unit` day (2006 standard, x = age in days 0..1826) or month (2007
  reference, x = age in whole months: height and BMI 61..228, weight 61..120);
  wfl (x = length 45.0..110.0 cm) and wfh (x = height 65.0..120.0 cm): unit cm.
- `loh`: L recumbent length, H standing height (hfa and bfa of the 2006 standard: L up to day
  730, H from day 731; wfl L, wfh H); empty for weight-for-age and the 2007 reference.
- Rows outside WHO's published ranges are left out: the 2007 files also carry month 60 (added
  by the package in 2024, published nowhere by WHO and different from the 2006 standard at 60
  months) and months 229 / 121 (copies of 228 / 120). The program bridges 1826 days to 61
  months itself.

cn_growth_2022: the standard's tables as printed (one decimal), indicator wfa, lhfa, bfa, hcfa
(x = age in months: 0..24 monthly, then every 3 months to 81, head to 36), wfl (x = length
45..100 cm) and wfh (x = height 75..130 cm), P3..P97 and SD3neg..SD3; `measure` L/H where the
standard says which (lhfa, bfa).
"""

import decimal

from reftsv import SOURCES, dec, fmt, read_csv, write_tsv

WHO = SOURCES / "who_growth"
TENTH = decimal.Decimal("0.1")
SRC_2006 = "WHO Child Growth Standards 2006"
SRC_2007 = "WHO Growth Reference 2007"
SRC_CN = "WS/T 423—2022"
PCT = ("P3", "P10", "P25", "P50", "P75", "P90", "P97")
SDS = ("SD3neg", "SD2neg", "SD1neg", "SD0", "SD1", "SD2", "SD3")


def lms_rows(path, key, indicator, unit, keep, loh_field=None, source=SRC_2006):
    rows = []
    for r in read_csv(path, delimiter="\t"):
        x = dec(r[key])
        if not keep(x):
            continue
        l, m, s = dec(r["l"]), dec(r["m"]), dec(r["s"])
        if m is None or s is None or l is None or m <= 0 or s <= 0:
            raise SystemExit(f"{path.name}: row {r} has no usable L, M, S")
        loh = r[loh_field] if loh_field else ""
        rows.append((indicator, r["sex"], unit, x, l, m, s, loh, source))
    return rows


def expect_keys(rows, indicator, unit, keys):
    for sex in ("1", "2"):
        got = [r[3] for r in rows if r[0] == indicator and r[1] == sex and r[2] == unit]
        if got != keys:
            raise SystemExit(f"{indicator} {unit} sex {sex}: {len(got)} rows, keys not as expected")


def who_lms():
    days = [decimal.Decimal(d) for d in range(0, 1827)]
    rows = []
    a = WHO / "lms_anthro"
    p = WHO / "lms_anthroplus"
    everything = lambda x: True  # noqa: E731
    rows += lms_rows(a / "weianthro.txt", "age", "wfa", "day", everything)
    rows += lms_rows(a / "lenanthro.txt", "age", "hfa", "day", everything, "loh")
    rows += lms_rows(a / "bmianthro.txt", "age", "bfa", "day", everything, "loh")
    rows += lms_rows(a / "wflanthro.txt", "length", "wfl", "cm", everything, "lorh")
    rows += lms_rows(a / "wfhanthro.txt", "height", "wfh", "cm", everything, "lorh")
    rows += lms_rows(p / "wfawho2007.txt", "age", "wfa", "month", lambda x: 61 <= x <= 120, source=SRC_2007)
    rows += lms_rows(p / "hfawho2007.txt", "age", "hfa", "month", lambda x: 61 <= x <= 228, source=SRC_2007)
    rows += lms_rows(p / "bfawho2007.txt", "age", "bfa", "month", lambda x: 61 <= x <= 228, source=SRC_2007)

    for ind in ("wfa", "hfa", "bfa"):
        expect_keys(rows, ind, "day", days)
    expect_keys(rows, "wfl", "cm", [decimal.Decimal(450 + i) * TENTH for i in range(651)])
    expect_keys(rows, "wfh", "cm", [decimal.Decimal(650 + i) * TENTH for i in range(551)])
    expect_keys(rows, "wfa", "month", [decimal.Decimal(m) for m in range(61, 121)])
    expect_keys(rows, "hfa", "month", [decimal.Decimal(m) for m in range(61, 229)])
    expect_keys(rows, "bfa", "month", [decimal.Decimal(m) for m in range(61, 229)])
    # The switch from lying length to standing height between days 730 and 731.
    for r in rows:
        if r[0] in ("hfa", "bfa") and r[2] == "day" and r[7] != ("L" if r[3] <= 730 else "H"):
            raise SystemExit(f"{r[0]} day {r[3]}: measure {r[7]!r}")

    write_tsv("who_lms", "indicator sex unit x L M S loh source".split(),
              [[i, sex, unit, fmt(x), fmt(l), fmt(m), fmt(s), loh or "\\N", src]
               for i, sex, unit, x, l, m, s, loh, src in rows])


def cn_growth():
    folder = WHO / "ws_t_423_2022"
    ages = list(range(0, 25)) + list(range(27, 82, 3))
    tables = (
        ("wfa", "wfa_0_81_months.csv", "age_months", ages),
        ("lhfa", "lhfa_0_81_months.csv", "age_months", ages),
        ("bfa", "bfa_0_81_months.csv", "age_months", ages),
        ("hcfa", "hcfa_0_36_months.csv", "age_months", list(range(0, 25)) + [27, 30, 33, 36]),
        ("wfl", "wfl_45_100_cm.csv", "length_cm", list(range(45, 101))),
        ("wfh", "wfh_75_130_cm.csv", "height_cm", list(range(75, 131))),
    )
    out = []
    for indicator, name, key, keys in tables:
        rows = read_csv(folder / name)
        for sex in ("1", "2"):
            mine = [r for r in rows if r["sex"] == sex]
            if [int(r[key]) for r in mine] != keys:
                raise SystemExit(f"{name} sex {sex}: keys not as expected")
            for r in mine:
                pct = [dec(r[c]) for c in PCT]
                sds = [dec(r[c]) for c in SDS]
                if any(v is None for v in pct + sds):
                    raise SystemExit(f"{name} {sex} {r[key]}: empty cell")
                if pct != sorted(set(pct)) or sds != sorted(set(sds)) or pct[3] != sds[3]:
                    raise SystemExit(f"{name} {sex} {r[key]}: values not increasing or P50 != SD0")
                measure = r.get("measure", "")
                if indicator in ("lhfa", "bfa") and measure != ("L" if int(r[key]) < 24 else "H"):
                    raise SystemExit(f"{name} {sex} {r[key]}: measure {measure!r}")
                out.append([indicator, sex, r[key], measure or "\\N"] + [fmt(v, 1) for v in pct + sds] +
                           [SRC_CN])
    write_tsv("cn_growth_2022", ["indicator", "sex", "x", "measure"] + list(PCT) + list(SDS) + ["source"], out)


if __name__ == "__main__":
    who_lms()
    cn_growth()
