#!/usr/bin/env bash
# Builds the Debian package from a build tree, as make deb does, and checks it: its files and
# links; that lintian, appstreamcli and desktop-file-validate find nothing to say about it
# (lintian's informational tags are shown, its errors and warnings fail); that the changelog and
# the AppStream metainfo name the package's version; that the packages it depends on are
# installed; and that the programs it installs run.
# With MORAVEL_INSTALL_DEB=1, as root, and no moravel package installed yet, it really
# installs the package with dpkg, runs /usr/bin/moravel --version and removes it again (CI);
# otherwise it unpacks the package into a temporary folder and runs it from there.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" >"$work/contents"
version=$(dpkg-deb -f "$deb" Version)
metainfo=./usr/share/metainfo/$(grep -oP 'MORAVEL_APPSTREAM_ID:STRING=\K.*' "$build/CMakeCache.txt").metainfo.xml
paths=(./usr/lib/moravel/moravel ./usr/lib/moravel/moravel-probe ./usr/lib/moravel/moravel-lab
       ./usr/lib/moravel/ball.bmp ./usr/share/applications/moravel.desktop "$metainfo"
       ./usr/share/doc/moravel/copyright ./usr/share/doc/moravel/changelog.gz
       ./usr/share/man/man1/moravel.1.gz ./usr/share/man/man1/moravel-lab.1.gz
       ./usr/share/icons/hicolor/scalable/apps/moravel.svg)
for size in 16 32 48 64 128 256; do paths+=("./usr/share/icons/hicolor/${size}x$size/apps/moravel.png"); done
for path in "${paths[@]}"; do
  grep -q " $path\$" "$work/contents" || { echo "missing from the package: $path"; exit 1; }
done
for program in moravel moravel-lab; do
  grep -q "./usr/bin/$program -> ../lib/moravel/$program\$" "$work/contents" ||
    { echo "usr/bin/$program is not a link to ../lib/moravel/$program"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"

# What a distribution's checks say. lintian warns about running as root, which says nothing
# about the package.
echo "lintian:"
status=0
lintian --display-info --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian" | sed 's/^/  /' || true
[[ $status == 0 ]] || { echo "lintian finds errors or warnings (status $status)"; exit 1; }
findings=$(appstreamcli validate --no-net "$work/root/$metainfo" 2>&1) ||
  { echo "appstreamcli validate:"; echo "$findings"; exit 1; }
if grep -qE '^[EWIP]: ' <<<"$findings"; then echo "$findings"; exit 1; fi
echo "appstreamcli validate: $findings"
findings=$(desktop-file-validate "$work/root/usr/share/applications/moravel.desktop" 2>&1) ||
  { echo "desktop-file-validate:"; echo "$findings"; exit 1; }
[[ -z $findings ]] || { echo "desktop-file-validate: $findings"; exit 1; }
echo "desktop-file-validate: no findings"

# The newest entries of the changelog and the metainfo are this version.
changelog=$(zcat "$work/root/usr/share/doc/moravel/changelog.gz" | head -1)
[[ $changelog == "moravel ($version) "* ]] ||
  { echo "the changelog's newest entry is not $version: $changelog"; exit 1; }
release=$(grep -oP '<release version="\K[^"]+' "$work/root/$metainfo" | head -1)
[[ $release == "$version" ]] ||
  { echo "the metainfo's newest release is $release, not $version"; exit 1; }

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
  installed=$(/usr/bin/moravel --version)
  lab=$(/usr/bin/moravel-lab --ticks 10) || lab=
  dpkg -r moravel >/dev/null
  [[ ! -e /usr/bin/moravel ]] || { echo "dpkg -r left /usr/bin/moravel"; exit 1; }
else
  installed=$("$work/root/usr/bin/moravel" --version)
  lab=$("$work/root/usr/bin/moravel-lab" --ticks 10) || lab=
fi
echo "installed program: $installed"
[[ $installed == "moravel $version" ]] || { echo "moravel --version is not $version"; exit 1; }
# The lab finds the ball picture beside itself, through its link.
[[ $lab == *"(ball.bmp)"* ]] || { echo "the installed moravel-lab did not run: $lab"; exit 1; }
echo "installed lab: ${lab%%$'\n'*}"
