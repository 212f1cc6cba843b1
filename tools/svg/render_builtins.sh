#!/bin/sh
# Draws the seven built-in schematics as PNG pictures, in the screen look and
# in the dossier's document look, for a visual check of their drawings.
#
#   tools/svg/render_builtins.sh [out-folder] [options of vantrel_schematic_svg]
#
# Writes NAME.png and NAME-document.png for every resources/*.json schematic
# into out-folder (default: /tmp/vantrel-builtins).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-/tmp/vantrel-builtins}
[ $# -gt 0 ] && shift
mkdir -p "$out"

for name in vantrel-kit brique-passe-bas brique-passe-haut brique-creux brique-cloche \
    brique-plateau-aigu brique-plateau-grave; do
    "$here/render.sh" "$root/resources/$name.json" "$out/$name.png" "$@"
    "$here/render.sh" "$root/resources/$name.json" "$out/$name-document.png" --document "$@"
done
