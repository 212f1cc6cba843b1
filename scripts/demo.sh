#!/usr/bin/env bash
# Command 1: set up, build the VST3 bundle in Release, install it to
# ~/.vst3, filter a test signal through it in the headless host, take a
# picture of its window (on a virtual display when there is none), and write
# the kit's technical dossier.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target Vantrel_VST3 vantrel_host vantrel_dossier_tool

bundle=build/release/plugin/Vantrel_artefacts/Release/VST3/Vantrel.vst3
host=build/release/tools/vantrel_host_artefacts/Release/vantrel_host
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Vantrel.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "installed $HOME/.vst3/Vantrel.vst3"

out="$root/out/demo"
"$host" demo "$HOME/.vst3/Vantrel.vst3" --out-dir "$out"
"$host" editor "$HOME/.vst3/Vantrel.vst3" --size 1280x800 --png "$out/editor.png"
build/release/tools/dossier/vantrel_dossier vantrel-kit "$out/dossier.pdf"
echo "demo files (input.wav, output.wav, response.csv, editor.png, dossier.pdf) are in $out"
