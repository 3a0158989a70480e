#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Renders the PNG artwork from the SVG sources in this folder. The PNGs are
# committed so that building the program never needs librsvg.
#   apt-get install librsvg2-bin      (rsvg-convert, required)
#   apt-get install pngquant optipng  (optional, make the files smaller)
set -eu

cd "$(dirname "$0")"

if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "render.sh: rsvg-convert not found; install librsvg2-bin" >&2
    exit 1
fi

render() { # svg width height output
    rsvg-convert --width "$2" --height "$3" --output "$4" "$1"
}

for size in 16 32 48 64 128 256; do
    render pavonne.svg "$size" "$size" "pavonne-$size.png"
done
render splash.svg 317 92 splash.png
render splash.svg 634 184 splash@2x.png
render about.svg 334 248 about.png
render about.svg 668 496 about@2x.png

pngs="pavonne-*.png splash*.png about*.png"

# A palette of up to 256 colours is indistinguishable here and halves the size;
# pngquant keeps the full-colour file when it cannot reach that quality.
if command -v pngquant >/dev/null 2>&1; then
    for png in $pngs; do
        pngquant --force --skip-if-larger --quality 85-100 --speed 1 \
            --output "$png" -- "$png" || true
    done
fi
if command -v optipng >/dev/null 2>&1; then
    # shellcheck disable=SC2086 # the globs are meant to expand
    optipng -quiet -o5 -strip all $pngs
fi
