#!/usr/bin/env bash
# Checks the installed files and the Debian package without touching what
# is installed on this machine: cmake --install and the .deb each unpacked
# into a scratch folder, where the desktop entry (its Exec the installed
# program), the AppStream metainfo (offline), the man pages and both
# programs' --version are checked; the uninstall of the cmake install; the
# .deb's contents and control fields; lintian --pedantic on the .changes
# (the source package and the binary), which must find no error and no
# warning; the package's desktop test (debian/tests/desktop) on the
# unpacked program; and that apt-get could install it here (a simulation,
# which changes nothing).
#
# The real install with apt-get and the purge after it run only on a
# throwaway machine: with CI=true or ZOPZAP_TEST_INSTALL=1 (which runs the
# autopkgtest on the installed package besides), and never when a zopzap
# package was installed before the test (then it says so and skips).
# Usage: package_test.sh OUT-DIR (where scripts/package built: build/package)
set -euo pipefail
out=$(realpath "$1")
src=$(dirname "$0")/..
build=$(echo "$out"/zopzap-*/obj-*)
[ -d "$build" ] || { echo "FAIL: no build tree in $out (run scripts/package)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The files every install holds, below the prefix.
installed=(games/zopzap games/zopzap-rally share/applications/zopzap.desktop
  share/metainfo/org.zopzap.zopzap.metainfo.xml share/man/man6/zopzap.6.gz
  share/man/man6/zopzap-rally.6.gz share/doc/zopzap/copyright share/doc/zopzap/changelog.gz
  libexec/xscreensaver/zopzap share/xscreensaver/config/zopzap.xml)
for size in 16 22 24 32 48 64 128 256; do
  installed+=("share/icons/hicolor/${size}x${size}/apps/zopzap.png")
done

# check_tree ROOT WHAT GAMES: the installed files under ROOT/usr, as WHAT
# put them for the programs in GAMES.
check_tree() {
  local root=$1/usr what=$2
  for f in "${installed[@]}"; do
    [ -e "$root/$f" ] || fail "$what did not install $f"
  done
  desktop-file-validate "$root/share/applications/zopzap.desktop" || fail "$what: desktop entry"
  grep -qx "Exec=$3/zopzap" "$root/share/applications/zopzap.desktop" ||
    fail "$what: the desktop entry's $(grep '^Exec=' "$root/share/applications/zopzap.desktop"), not $3/zopzap"
  appstreamcli validate --no-net "$root/share/metainfo/org.zopzap.zopzap.metainfo.xml" >"$work/as" 2>&1 ||
    fail "$what: metainfo: $(cat "$work/as")"
  for page in zopzap.6.gz zopzap-rally.6.gz; do
    warnings=$(man --warnings -l "$root/share/man/man6/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$what: $page: $warnings"
  done
  check_versions "$root/games" "$what"
}
check_versions() {
  local bin=$1 what=$2 v
  v=$(env -u DISPLAY "$bin/zopzap" --version) || fail "$what: zopzap --version failed"
  [ "$v" = "zopzap 0.1.0" ] || fail "$what: zopzap --version said: $v"
  v=$("$bin/zopzap-rally" --version) || fail "$what: zopzap-rally --version failed"
  [ "$v" = "zopzap-rally 0.1.0" ] || fail "$what: zopzap-rally --version said: $v"
}

DESTDIR=$work/cmake cmake --install "$build" --prefix /usr >/dev/null
check_tree "$work/cmake" "cmake --install" /usr/games
# From source to a prefix of the user's, and away again.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
grep -qx "Exec=$work/prefix/games/zopzap" "$work/prefix/share/applications/zopzap.desktop" ||
  fail "installed to a prefix, the desktop entry says $(grep '^Exec=' "$work/prefix/share/applications/zopzap.desktop")"
[ "$(PATH=$work/prefix/games:$PATH MANPATH='' man -w zopzap)" = "$work/prefix/share/man/man6/zopzap.6.gz" ] ||
  fail "man does not find the page with the prefix's games folder on PATH"
cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 || fail "uninstall: $(cat "$work/uninstall.log")"
left=$(find "$work/prefix" -type f -o -type l)
[ -z "$left" ] || fail "the uninstall left $left"
[ ! -e "$work/prefix/share/doc/zopzap" ] || fail "the uninstall left share/doc/zopzap"

deb=$(realpath "$out"/zopzap_*_"$(dpkg --print-architecture)".deb)
# Contents: exactly the files of the install, at their paths.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort >"$work/in-deb"
printf '%s\n' "${installed[@]}" | sort >"$work/wanted"
diff "$work/wanted" "$work/in-deb" >"$work/diff" || fail "the .deb's files differ from the install: $(cat "$work/diff")"
# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zopzap ] || fail "Package: $(field Package)"
[ "$(field Version)" = 0.1.0 ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Description | head -n1)" = "self-playing rally that flies over your windows" ] ||
  fail "Description's synopsis: $(field Description | head -n1)"
[ "$(field Description | grep -c 'self-playing rally')" -eq 1 ] || fail "the synopsis is repeated"
depends=$(field Depends)
for lib in libqt6widgets6 libqt6gui6 libgif7 libxcb1 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# As a Debian packager checks it: every error and warning fails the test,
# the rest is shown. lintian says when it runs as root.
lintian --pedantic --info --tag-display-limit 0 "$out"/zopzap_*.changes >"$work/lintian" 2>"$work/lintian.err" ||
  grep -q '^[EW]: ' "$work/lintian" || fail "lintian did not run: $(cat "$work/lintian.err")"
! grep -q '^[EW]: ' "$work/lintian" || fail "lintian: $(grep '^[EW]: ' "$work/lintian")"
[ ! -s "$work/lintian" ] || echo "package: lintian says: $(cat "$work/lintian")"
# Its dependencies resolve here: apt-get plans the install and changes nothing.
apt-get install --simulate -qq "$deb" >"$work/simulate" 2>&1 ||
  fail "apt-get cannot install it here: $(cat "$work/simulate")"
grep -q '^Inst zopzap ' "$work/simulate" || fail "apt-get would not install zopzap: $(cat "$work/simulate")"
# The package's own files, unpacked.
dpkg-deb -x "$deb" "$work/deb"
check_tree "$work/deb" "the .deb" /usr/games
ZOPZAP=$work/deb/usr/games/zopzap sh "$src/debian/tests/desktop" >"$work/desktop.log" 2>&1 ||
  fail "the desktop test: $(cat "$work/desktop.log")"
echo "package ok: $(basename "$deb"), Depends: $depends"

# The real install, on a throwaway machine only.
if [ "${CI:-}" != true ] && [ "${ZOPZAP_TEST_INSTALL:-}" != 1 ]; then
  echo "package: the real install was not tried (set CI=true or ZOPZAP_TEST_INSTALL=1 on a throwaway machine)"
  exit 0
fi
if dpkg-query -W -f='${db:Status-Status}' zopzap 2>/dev/null | grep -q '^installed$'; then
  echo "package: the real install was skipped: zopzap $(dpkg-query -W -f='${Version}' zopzap) is installed here, and a test leaves it alone"
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"
status=0
check_versions /usr/games "the installed package" || status=$?
# The package's own tests, as autopkgtest runs them on the installed
# package: asked for by name alone, since autopkgtest updates apt's lists
# (the network), where the rest of the tests need none.
if [ $status -eq 0 ] && [ "${ZOPZAP_TEST_INSTALL:-}" = 1 ]; then
  autopkgtest "$deb" "$(echo "$out"/zopzap-*/)" -- null >"$work/autopkgtest.log" 2>&1 || status=$?
  [ $status -eq 0 ] || echo "FAIL: autopkgtest: $(tail -n 30 "$work/autopkgtest.log")" >&2
fi
$sudo apt-get purge -y -qq zopzap >"$work/purge.log" 2>&1 || fail "apt-get purge: $(cat "$work/purge.log")"
[ $status -eq 0 ] || exit $status
echo "package: installed with apt-get, ran$([ "${ZOPZAP_TEST_INSTALL:-}" = 1 ] && echo ", passed its autopkgtest"), and purged"
