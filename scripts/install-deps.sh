#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
# Regenerating sounds (make assets) also needs lame: pass --assets.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libmpg123-dev libx11-dev libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev
  libacl1-dev libattr1-dev
  fonts-ipafont-gothic
  qt6-base-dev qt6-qpa-plugins libqt6test6 qt6-translations-l10n
  libgtest-dev
  xvfb xauth xfonts-base x11-utils xdotool imagemagick
)
if [[ "${1:-}" == "--assets" ]]; then packages+=(lame python3); fi
if [[ "${1:-}" == "--fuzz" ]]; then packages+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
