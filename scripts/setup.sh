#!/usr/bin/env bash
# Installs what the build needs on Debian 12 and fetches the six fonts into a
# cache outside the repository. Idempotent; quiet about what is already there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config git ccache
    juce-modules-source nlohmann-json3-dev libhpdf-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxtst-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev
    imagemagick qpdf poppler-utils
    xvfb xauth
    # a window manager for the window tests: it frames a host's window under a title bar
    openbox
    # fallbacks for the scripts the six embedded fonts lack (Greek, Hebrew, CJK,
    # Devanagari, Thai, Korean...)
    fonts-dejavu-core fonts-droid-fallback fonts-freefont-ttf fonts-nanum
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come from Node.js's own packages rather than Debian's (they conflict).
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Fonts: TrueType files from the npm registry (Debian's Courier Prime is CFF,
# which the PDF library refuses).
font_dir="${VANTREL_FONT_DIR:-$HOME/.cache/vantrel/fonts}"
fonts=(
    "@expo-google-fonts/jost 400Regular/Jost_400Regular.ttf"
    "@expo-google-fonts/jost 500Medium/Jost_500Medium.ttf"
    "@expo-google-fonts/ibm-plex-mono 400Regular/IBMPlexMono_400Regular.ttf"
    "@expo-google-fonts/ibm-plex-mono 500Medium/IBMPlexMono_500Medium.ttf"
    "@expo-google-fonts/courier-prime 400Regular/CourierPrime_400Regular.ttf"
    "@expo-google-fonts/courier-prime 700Bold/CourierPrime_700Bold.ttf"
)
mkdir -p "$font_dir"
for entry in "${fonts[@]}"; do
    package=${entry% *}
    path=${entry#* }
    file=$(basename "$path")
    [ -s "$font_dir/$file" ] && continue
    echo "setup: fetching $file from $package"
    work=$(mktemp -d)
    (cd "$work" && npm pack --silent "$package" >/dev/null 2>&1 && tar xzf ./*.tgz "package/$path")
    cp "$work/package/$path" "$font_dir/$file"
    rm -rf "$work"
done
for entry in "${fonts[@]}"; do
    file=$(basename "${entry#* }")
    if [ ! -s "$font_dir/$file" ]; then
        echo "setup: font $file is missing from $font_dir" >&2
        exit 1
    fi
done
