#!/usr/bin/env bash
# The Debian package of this build: made with CPack from the programs already built here (the
# suite does not build the tree a second time in release), unpacked into a scratch root with
# dpkg -x, its files and control fields checked, and its programs' --version run from there.
# Usage: check_package.sh CPACK BUILD_DIR VERSION APPSTREAM_ID
set -euo pipefail
cpack=$1 build=$2 version=$3 appstream=$4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb="$scratch/out/tarnovexa_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$scratch/out")" >&2
  exit 1
fi

[ "$(dpkg-deb -f "$deb" Package)" = tarnovexa ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins \
    fonts-liberation libqt6sql6-sqlite; do
  [[ ",$depends" == *[\ ,]"$needed"[\ \(,]* || ",$depends" == *[\ ,]"$needed" ]] ||
    fail "Depends lacks $needed: $depends"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
expected="usr/bin/tarnovexa
usr/bin/tarnovexa-cli
usr/bin/tarnovexa-sim
usr/share/applications/tarnovexa.desktop
usr/share/icons/hicolor/scalable/apps/tarnovexa.svg
usr/share/metainfo/$appstream.metainfo.xml
usr/share/tarnovexa/tarnovexa_help.txt"
files=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[ "$files" = "$expected" ] || fail "files differ from the expected list:
$(diff <(echo "$expected") <(echo "$files") || true)"

desktop="$root/usr/share/applications/tarnovexa.desktop"
for line in '^\[Desktop Entry\]$' '^Type=Application$' '^Name=Tarnovexa$' '^Comment=.\+' \
            '^Exec=tarnovexa$' '^Icon=tarnovexa$' '^Categories=\(.*;\)\?Utility;'; do
  grep -q "$line" "$desktop" || fail "desktop entry lacks $line"
done
metainfo="$root/usr/share/metainfo/$appstream.metainfo.xml"
for text in "<id>$appstream</id>" '<launchable type="desktop-id">tarnovexa.desktop</launchable>' \
            "<release version=\"$version\""; do
  grep -qF "$text" "$metainfo" || fail "metainfo lacks $text"
done
# The manual where the help viewer looks for it from the program's folder.
[ -s "$root/usr/bin/../share/tarnovexa/tarnovexa_help.txt" ] || fail "manual not beside bin"

# The installed programs run and tell the same version as the ones built here.
built=$(ASAN_OPTIONS=detect_leaks=0 "$build/tools/cli/tarnovexa-cli" --version)
[[ "$built" == "tarnovexa-cli "* ]] || fail "built tarnovexa-cli --version: $built"
for program in tarnovexa-cli tarnovexa-sim tarnovexa; do
  # A sanitizer build's leak report at exit would be Qt's start-up, not the package's.
  out=$(QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program ${built#tarnovexa-cli }" ] || fail "$program --version: '$out'"
done

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") checked"
