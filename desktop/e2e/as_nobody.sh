# Sourced by the tests whose servers or daemons refuse root (wlroots,
# xscreensaver). as_nobody HOME PROGRAMS VARIABLE...: as root, gives HOME
# to nobody, sets `as` to the command prefix that runs as nobody, and copies
# each named variable's program into PROGRAMS (a folder nobody can read),
# the variable then naming the copy; as anyone else, `as` is empty and
# nothing moves. Sourced, `as` is empty until then.
# shellcheck shell=bash disable=SC2034  # `as` is the sourcing test's
as=()
as_nobody() {
  local home=$1 programs=$2 name copy
  shift 2
  as=()
  [ "$(id -u)" -eq 0 ] || return 0
  chown 65534:65534 "$home"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  for name in "$@"; do
    copy=$programs/$(basename "${!name}")
    cp "${!name}" "$copy"
    chmod 755 "$copy"
    printf -v "$name" '%s' "$copy"
  done
}
