#!/usr/bin/env bash
# Checks the installed files and the Debian package: cmake --install, the
# desktop entry, the AppStream metainfo (offline), the man pages, then the
# .deb from CPack installed with apt-get, asked for its version, and purged.
# Usage: package_test.sh BUILD-DIR (a configured and built release tree)
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
root=$work/root/usr
for f in bin/zopzap bin/zopzap-rally share/applications/zopzap.desktop \
  share/metainfo/org.zopzap.zopzap.metainfo.xml share/man/man6/zopzap.6 \
  share/man/man6/zopzap-rally.6 share/icons/hicolor/16x16/apps/zopzap.png \
  share/icons/hicolor/48x48/apps/zopzap.png share/icons/hicolor/256x256/apps/zopzap.png; do
  [ -e "$root/$f" ] || fail "cmake --install did not install $f"
done
desktop-file-validate "$root/share/applications/zopzap.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/share/metainfo/org.zopzap.zopzap.metainfo.xml" >"$work/as" 2>&1 ||
  fail "metainfo: $(cat "$work/as")"
for page in zopzap.6 zopzap-rally.6; do
  warnings=$(man --warnings -l "$root/share/man/man6/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
deb=$(realpath "$build"/zopzap_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libgif7 libxcb1 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if dpkg -s zopzap >/dev/null 2>&1; then $sudo apt-get purge -y -qq zopzap >/dev/null; fi
$sudo apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"
version=$(/usr/bin/zopzap --version)
rally=$(/usr/bin/zopzap-rally --version)
$sudo apt-get purge -y -qq zopzap >/dev/null 2>&1
[ "$version" = "zopzap 0.1.0" ] || fail "installed zopzap --version said: $version"
[ "$rally" = "zopzap-rally 0.1.0" ] || fail "installed zopzap-rally --version said: $rally"
echo "package ok: $(basename "$deb"), Depends: $depends"
