#!/usr/bin/env bash
# Desktop integration: the desktop entry and AppStream metadata validate; `cmake --install` puts the
# program, entry, metadata and icons in place; CPack builds a .deb holding them, under the
# program's version.
#   desktop.sh SOURCE_DIR BUILD_DIR WORKDIR VERSION
set -uo pipefail
src=$1 build=$2 work=$3 version=$4
rm -rf "$work" && mkdir -p "$work"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
pass() { echo "ok: $*"; }

desktop-file-validate "$src/host/data/dev.velmora.desktop.desktop" && pass "desktop entry validates" ||
  fail "desktop entry"
appstreamcli validate --no-net "$build/host/dev.velmora.desktop.metainfo.xml" >"$work/appstream.log" 2>&1 &&
  pass "AppStream metadata validates" || fail "AppStream metadata: $(cat "$work/appstream.log")"

expected=(
  usr/bin/velmora
  usr/share/applications/dev.velmora.desktop.desktop
  usr/share/metainfo/dev.velmora.desktop.metainfo.xml
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/dev.velmora.desktop.png")
done

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
for f in "${expected[@]}"; do
  [[ -f $work/root/$f ]] || fail "install: $f missing"
done
[[ -x $work/root/usr/bin/velmora ]] && pass "install puts every file in place"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(tail -n5 "$work/cpack.log")"
deb=$(find "$work/package" -maxdepth 1 -name '*.deb' | head -n1)
if [[ -n $deb ]]; then
  [[ $(dpkg-deb -f "$deb" Package) == velmora ]] || fail "package name $(dpkg-deb -f "$deb" Package)"
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version)"
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libwebkit2gtk-4.1-0' <<<"$depends" || fail "depends lacks WebKitGTK: $depends"
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for f in "${expected[@]}"; do
    grep -qx "./$f" <<<"$listing" || fail "package: $f missing"
  done
  pass "package $(basename "$deb") holds the program, entry, metadata and icons"
else
  fail "no .deb built"
fi
exit $status
