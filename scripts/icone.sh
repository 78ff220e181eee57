#!/usr/bin/env bash
# Draws Ravelo's icon with ImageMagick: a blue card with a white "R" and an
# orange cut across its foot. Writes resources/ravelo.png (256 px, for the
# windows) and resources/ravelo.ico (16 to 256 px, for the Windows program,
# its shortcut and Apps & Features). Run again only to change the drawing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" imagemagick fonts-dejavu-core >&2
out="$root/resources"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none \
    -fill '#1f4e8c' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill '#2f6db5' -draw 'roundrectangle 8,8 247,150 44,44' -draw 'rectangle 8,110 247,150' \
    -fill '#1f4e8c' -draw 'rectangle 8,128 247,150' \
    -font DejaVu-Sans-Bold -pointsize 196 -fill white -gravity center -annotate +0-8 'R' \
    -stroke '#f28c28' -strokewidth 18 -draw 'line 40,212 216,176' \
    -depth 8 "$tmp/256.png"
for s in 16 24 32 48 64 128; do
    convert "$tmp/256.png" -resize ${s}x${s} -depth 8 "$tmp/$s.png"
done
cp "$tmp/256.png" "$out/ravelo.png"
convert "$tmp/16.png" "$tmp/24.png" "$tmp/32.png" "$tmp/48.png" "$tmp/64.png" "$tmp/128.png" "$tmp/256.png" \
    "$out/ravelo.ico"
echo "$out/ravelo.ico"
