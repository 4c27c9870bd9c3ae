#!/usr/bin/env bash
# Runs a command in a network namespace of its own, in which only the loopback device exists, is up
# and carries the broadcast address 255.255.255.255 (sent from 127.0.0.1): datagrams to the
# broadcast address stay in this namespace. The command sees TESSORN_OSC_NETNS=1.
#   in_network_namespace.sh [--private-wineprefix] COMMAND [ARGS...]
# Under Wine the sockets of a program are made by the wine server, so the server must run inside
# the namespace too: --private-wineprefix runs the command on a copy of the prefix in
# TESSORN_WINEPREFIX, whose server therefore starts inside, and stops that server afterwards.
# Exit code 77 (a skip) when no such namespace can be made here; a failure where checks are
# required (TESSORN_REQUIRE_CHECKS, as in testing/required_checks.py).
set -u
cannot_run() {
  if [ -n "${TESSORN_REQUIRE_CHECKS:-}" ] && [ "$TESSORN_REQUIRE_CHECKS" != 0 ]; then
    echo "FAIL: $1 (TESSORN_REQUIRE_CHECKS is set: the environment should provide it)"
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}
private=0
if [ "${1:-}" = "--private-wineprefix" ]; then
  private=1
  shift
fi
if [ $# -eq 0 ]; then
  echo "usage: in_network_namespace.sh [--private-wineprefix] COMMAND [ARGS...]" >&2
  exit 2
fi
setup='ip link set lo up && ip route add broadcast 255.255.255.255 dev lo src 127.0.0.1'
flags=
# A user namespace (-r) as well where this user may not make a network namespace alone.
for f in -n -rn; do
  if unshare $f sh -c "$setup" >/dev/null 2>&1; then
    flags=$f
    break
  fi
done
if [ -z "$flags" ]; then
  cannot_run "no network namespace with its own loopback can be made here (unshare, ip)"
fi
if [ $private -eq 0 ]; then
  exec unshare $flags sh -c "$setup"' && TESSORN_OSC_NETNS=1 exec "$@"' sh "$@"
fi
if [ ! -d "${TESSORN_WINEPREFIX:-}" ]; then
  echo "--private-wineprefix: TESSORN_WINEPREFIX names no prefix" >&2
  exit 2
fi
copy="$(mktemp -d)" || exit 1
trap 'rm -rf "$copy"' EXIT
# The copy needs room for the whole prefix; without it the case cannot run here.
if ! cp -a "$TESSORN_WINEPREFIX/." "$copy/"; then
  cannot_run "the Wine prefix could not be copied into $(dirname "$copy") (no room there?)"
fi
TESSORN_WINEPREFIX="$copy" unshare $flags sh -c "$setup"' && TESSORN_OSC_NETNS=1 "$@"; rc=$?
  WINEPREFIX="$TESSORN_WINEPREFIX" wineserver -k >/dev/null 2>&1
  exit $rc' sh "$@"
