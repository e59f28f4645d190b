#!/usr/bin/env bash
# Renders the hicolor PNGs from dist/icons/kevrola.svg; run after changing the SVG and commit the
# result. Needs librsvg2-bin. Not part of the build, so building needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/../dist/icons"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" kevrola.svg -o "kevrola-$size.png"
done
