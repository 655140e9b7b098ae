#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need; skips what is there.
set -euo pipefail
pacotes=(
  g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev nlohmann-json3-dev
  libssl-dev libargon2-dev zlib1g-dev libisal-dev
  tzdata
  libxml2-dev
  libclang-rt-14-dev
  libnotify-dev libglib2.0-dev dbus-daemon
)
faltam=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltam+=("$p")
done
if ((${#faltam[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${faltam[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${faltam[@]}"
fi
