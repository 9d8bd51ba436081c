#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need; does
# nothing when they are all present. Works as root (CI) or through sudo.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # asked where the X focus went (PointerRoot, None)
  libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # the usual desktop fonts, so that the window tests measure the face a desktop
  # gives for "Courier" (Nimbus Mono PS), not only the fallback
  fonts-dejavu-core fonts-urw-base35 fonts-liberation2
  util-linux
  libblkid-dev e2fsprogs
  # exFAT volumes for the loop-mount tests; FUSE mounts them where the kernel has no driver
  exfatprogs exfat-fuse
  libmpg123-dev libsndfile1-dev
  xdg-utils
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 googletest wine64 xvfb
  # the window managers the window tests start on their X server; xfwm4 keeps its settings
  # through xfconf's service, on a session bus of the test's own
  twm openbox xfwm4 xfconf dbus-daemon
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
