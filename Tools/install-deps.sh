#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev liblz4-dev lzma-dev libgc-dev libssl-dev libfontconfig-dev libcurl4-openssl-dev
    libfreetype-dev fonts-dejavu-core fonts-ipafont-gothic
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libx11-dev libxext-dev xvfb xdotool
    libpng-dev libjpeg62-turbo-dev libstb-dev libastcenc-dev astcenc
    time python3
    bison re2c
    libpcre2-dev
    libglu1-mesa-dev
    libavformat-dev libavcodec-dev libswscale-dev libv4l-dev rapidjson-dev
    libvorbis-dev libogg-dev libmpg123-dev libopenmpt-dev libsndfile1-dev libmp3lame-dev
    libqhull-dev
    libbullet-dev
    libenet-dev
    liblitehtml-dev
    duktape-dev
)

# Every run of the tools starts here, so this is one query for all of them: the
# installed ones are listed with "installed" as the last word of their status,
# a package dpkg has never heard of is not listed at all.
declare -A installed=()
while read -r package; do
    installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '$NF == "installed" { print $1 }')
missing=()
for package in "${packages[@]}"; do
    if [ -z "${installed[$package]:-}" ]; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this script as root to install them." >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
