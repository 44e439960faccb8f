#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it: its files and link, that the
# packages it depends on are installed, and that the program it installs answers --version.
# With MORAVEL_INSTALL_DEB=1, as root, and no moravel package installed yet, it really
# installs the package with dpkg, runs /usr/bin/moravel --version and removes it again (CI);
# otherwise it unpacks the package into a temporary folder and runs it from there.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" >"$work/contents"
for path in ./usr/lib/moravel/moravel ./usr/lib/moravel/moravel-probe ./usr/lib/moravel/ball.bmp \
            ./usr/bin/moravel ./usr/share/applications/moravel.desktop \
            ./usr/share/icons/hicolor/16x16/apps/moravel.png \
            ./usr/share/icons/hicolor/48x48/apps/moravel.png; do
  grep -q " $path" "$work/contents" || { echo "missing from the package: $path"; exit 1; }
done
grep -q './usr/bin/moravel -> ../lib/moravel/moravel' "$work/contents" ||
  { echo "usr/bin/moravel is not a link to ../lib/moravel/moravel"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
[[ $depends == *libqt6widgets6* ]] || { echo "the package does not depend on Qt Widgets"; exit 1; }
IFS=',' read -ra alternatives <<<"$depends"
for entry in "${alternatives[@]}"; do
  name=$(echo "$entry" | sed -E 's/^ *([^ (|]+).*/\1/')
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    { echo "dependency not installed: $name"; exit 1; }
done

if [[ ${MORAVEL_INSTALL_DEB:-0} == 1 && $(id -u) == 0 ]] && ! dpkg-query -W moravel >/dev/null 2>&1; then
  dpkg -i "$deb" >/dev/null
  version=$(/usr/bin/moravel --version)
  dpkg -r moravel >/dev/null
  [[ ! -e /usr/bin/moravel ]] || { echo "dpkg -r left /usr/bin/moravel"; exit 1; }
else
  dpkg-deb -x "$deb" "$work/root"
  version=$("$work/root/usr/bin/moravel" --version)
fi
echo "installed program: $version"
[[ $version == "moravel "* ]]
