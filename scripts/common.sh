# Shared by the two commands: installs what is missing and configures builds.
# shellcheck shell=bash

VANTOR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VANTOR_JOBS="${VANTOR_JOBS:-$(nproc 2>/dev/null || echo 2)}"

VANTOR_PACKAGES_RUN=(g++ cmake ninja-build pkg-config libsdl2-dev libimgui-dev libfreetype-dev
  libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho libfluidsynth-dev timgm6mb-soundfont
  libsndfile1-dev libpng-dev)
VANTOR_PACKAGES_TEST=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xfonts-base
  x11-apps x11-utils xdotool imagemagick libx11-dev python3-mido midicsv fluidsynth)

# Installs the Debian packages of the given lists that are not installed yet.
vantor_install() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# vantor_build DIR [cmake options...]: configures (once) and builds.
vantor_build() {
  local dir="$1"
  shift
  cmake -S "$VANTOR_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$VANTOR_JOBS"
}
