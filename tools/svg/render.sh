#!/bin/sh
# Draws a schematic description as a PNG picture.
#
#   tools/svg/render.sh description.json out.png [options of vantrel_schematic_svg]
#
# e.g. tools/svg/render.sh resources/vantrel-kit.json /tmp/kit.png --overlay
#      tools/svg/render.sh resources/vantrel-kit.json /tmp/kit-doc.png --document
#
# Builds the tool (engine only) in $VANTREL_BUILD_DIR (default: build-svg in
# the source tree) when it is missing, then renders with rsvg-convert, or
# ImageMagick's convert (less faithful: no transparency) without it.
set -eu

if [ $# -lt 2 ]; then
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
input=$1
output=$2
shift 2

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VANTREL_BUILD_DIR:-$root/build-svg}
tool=$build/tools/svg/vantrel_schematic_svg

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVANTREL_BUILD_PLUGIN=OFF -DVANTREL_BUILD_TESTS=OFF >/dev/null
fi
log=$(mktemp "${TMPDIR:-/tmp}/schematic.XXXXXX.log")
if ! ninja -C "$build" -j4 vantrel_schematic_svg >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
fi
rm -f "$log"

svg=$(mktemp "${TMPDIR:-/tmp}/schematic.XXXXXX.svg")
trap 'rm -f "$svg"' EXIT
"$tool" "$@" "$input" "$svg"

if command -v rsvg-convert >/dev/null 2>&1; then
    rsvg-convert -o "$output" "$svg"
else
    convert -density 96 "$svg" "$output"
fi
echo "$output"
