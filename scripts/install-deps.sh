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
  libgtk-3-dev libwebkit2gtk-4.1-dev
  xvfb xauth webkit2gtk-driver libgl1-mesa-dri xdotool openbox
  fonts-ipafont-gothic
  dosfstools exfatprogs exfat-fuse
  nodejs
)
faltam=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltam+=("$p")
done
# npm comes with some nodejs builds and as its own package with Debian's.
command -v npm >/dev/null 2>&1 || faltam+=(npm)
if ((${#faltam[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${faltam[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${faltam[@]}"
fi
# The page is built with Vite, which needs Node 20.19 or later; Debian 12's own
# nodejs package is 18, so say so plainly instead of failing inside the build.
node_versao=$(node -p 'process.versions.node' 2>/dev/null || echo 0)
IFS=. read -r node_maior node_menor _ <<<"$node_versao"
if ((node_maior < 20 || (node_maior == 20 && node_menor < 19))); then
  echo "Node.js $node_versao found; the page build needs Node 20.19 or later (for example from NodeSource)." >&2
  exit 1
fi
