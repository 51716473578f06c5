#!/usr/bin/env bash
# Installs the Debian packages a command needs; only missing ones, with one
# apt-get update first.
#   setup.sh          what building and running the program needs
#   setup.sh --tests  that, and what building and running the tests needs
#   setup.sh --fuzz   that, and clang 16 with its libFuzzer and sanitizer
#                     runtimes for the fuzz targets
set -euo pipefail

# Compiler and build tools, the libraries the program links (FreeType and
# fontconfig for text, libpng and libjpeg-turbo for the imaging kit, zlib for
# APD documents, GTK 3 for the desktop, SDL2 for its event sounds,
# AngelScript for scripts) and the fonts its face names map to.
packages=(
  build-essential g++ cmake ninja-build ccache pkg-config
  libfreetype-dev libfontconfig-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libgtk-3-dev libxi-dev libsdl2-dev
  angelscript-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
)

# GoogleTest and Google Benchmark; the desktop tests run a private X server
# (Xvfb, xauth), drive it with xdotool, setxkbmap and the XTest extension
# (libxtst-dev: pointer moves on the tests' own clock), ask it with xprop and
# xwininfo, grab the screen with ImageMagick's import, read and set the
# clipboard with xclip and start openbox as the window manager. The document-format tests read our files back with
# psd-tools, ImageMagick's identify and pngcheck. The peer benchmark sets our dabs and compositing beside
# libmypaint's and pixman's.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool libxtst-dev x11-utils x11-xkb-utils imagemagick openbox xclip
  python3-psd-tools pngcheck
  libmypaint-dev libpixman-1-dev
)

fuzz_packages=(clang-16 libclang-rt-16-dev)

case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  --fuzz) packages+=("${fuzz_packages[@]}") ;;
  *) echo "usage: setup.sh [--tests | --fuzz]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

((${#missing[@]})) || exit 0

# Says what to install by hand and stops: without root rights or a working
# sudo the packages cannot be installed from here.
ask_for_packages() {
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: install them as root (for example after 'su -'), then run this command again:" >&2
  echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
}

sudo=()
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null 2>&1 || ask_for_packages
  sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q || ask_for_packages
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" || ask_for_packages
