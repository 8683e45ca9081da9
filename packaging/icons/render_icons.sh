#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from yumbrel.svg (needs rsvg-convert from
# librsvg2-bin). Run it after changing the SVG and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" yumbrel.svg -o "yumbrel-$size.png"
done
