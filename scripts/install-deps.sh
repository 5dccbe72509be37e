#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing, benchmarking and
# running the workbench need. Idempotent: it asks apt only for what is
# missing, and refreshes the package lists at most once per run.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev clang-format clang-tidy ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-image-formats-plugins qt6-multimedia-dev libqt6svg6
  libpng-dev libjpeg62-turbo-dev libtiff-dev liblcms2-dev libgif-dev libwebp-dev libheif-dev libjxl-dev libutf8proc-dev nlohmann-json3-dev zlib1g-dev
  fonts-dejavu-core
  xvfb xauth openbox xdotool x11-utils
  qt6-translations-l10n
  libsndfile1-dev libasound2-dev
  ncompress hyperfine imagemagick parallel xfonts-utils netpbm libheif-examples libjxl-tools
  nulib2 libimage-exiftool-perl libtiff-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
