"""Shared helpers of the converters: exact decimals and the TSV files the program loads.

A reference file is UTF-8 text, one row per line, fields separated by tabs, the first line
naming the table's columns. A field of exactly \\N is NULL; every other field is the value as
the database stores it. Fields never contain tabs or line breaks.
"""

import csv
import decimal
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[1]  # data/
SOURCES = ROOT / "sources"
MAPPING = ROOT / "mapping"
REFERENCE = ROOT / "reference"
NULL = "\\N"


def dec(text):
    """The exact decimal of a number as printed, or None for an empty cell."""
    text = (text or "").strip()
    if not text:
        return None
    return decimal.Decimal(text)


def fmt(value, places=None):
    """A decimal as the database text: rounded half up to `places` when given, no exponent,
    no trailing zeros after the point; None becomes NULL."""
    if value is None:
        return NULL
    value = decimal.Decimal(value)
    if places is not None:
        value = value.quantize(decimal.Decimal(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP)
    text = format(value, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def read_csv(path, delimiter=","):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter=delimiter))


def write_tsv(name, columns, rows):
    """Writes reference/<name>.tsv; rows are sequences of field texts (NULL for no value)."""
    path = REFERENCE / (name + ".tsv")
    lines = ["\t".join(columns)]
    for row in rows:
        if len(row) != len(columns):
            raise SystemExit(f"{name}: row of {len(row)} fields for {len(columns)} columns: {row}")
        for field in row:
            if "\t" in field or "\n" in field or "\r" in field:
                raise SystemExit(f"{name}: field with a tab or line break: {field!r}")
        lines.append("\t".join(row))
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{path.relative_to(ROOT.parent)}: {len(rows)} rows")
    return path
