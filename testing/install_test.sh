#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the whole system is
# there and works from there: the editor with its plug-ins and demo, the
# desktop's caches, and the service, whose unit starts the installed program.
#   install_test.sh <build directory>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "install test: $*" >&2
  exit 1
}

# The caches are brought up to date only when the files land in the prefix itself.
env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

[ -x "$prefix/bin/corvend" ] || fail "no bin/corvend"
[ -x "$prefix/bin/tessaro" ] || fail "no bin/tessaro"
grep -qx 'application/x-tessaro-aio=tessaro.desktop;' "$prefix/share/applications/mimeinfo.cache" ||
  fail "the desktop entry is not registered for *.aio"
grep -q ':application/x-tessaro-aio:\*\.aio$' "$prefix/share/mime/globs2" ||
  fail "the *.aio type is not registered"

# No setting of this machine reaches the installed programs.
export KEX_REGISTRY_USER=/dev/null/user KEX_REGISTRY_MACHINE=/dev/null/machine
export KEX_REGISTRY_KEX=/dev/null/registry.kex

# The installed editor finds its plug-ins beside itself and maps the demo.
(cd "$prefix/share/tessaro/demo" && env -u DISPLAY "$prefix/bin/tessaro" -b drape.txt "$work/drape.tga") \
  >"$work/batch.log" 2>&1 || { cat "$work/batch.log" >&2; fail "the installed demo batch failed"; }
[ -s "$work/drape.tga" ] || fail "the installed demo batch wrote no image"

# "-c" names the program it was run as: the installed one.
mkdir "$work/units"
KEX_SVCCTL_UNIT_DIR=$work/units KEX_SVCCTL_SYSTEMCTL=/bin/true "$prefix/bin/corvend" -c ||
  fail "corvend -c failed"
grep -qxF "ExecStart=\"$prefix/bin/corvend\" \"-s\"" "$work/units/Corvend.service" ||
  fail "the unit does not start $prefix/bin/corvend: $(grep ExecStart "$work/units/Corvend.service")"
echo "installed and working under $prefix"
