#!/usr/bin/env bash
# The Debian package as a user meets it: builds panelset_*.deb from the
# build folder, has lintian judge it (any error fails), installs it with
# apt-get on a new minimal Debian 12 root (tools/fresh-root.sh), and there,
# with only the installed files, makes a sample host with
# panelset-sample-host, runs `panelset` from PATH on it and asks man where
# the manual pages are.  The root is removed afterwards, also when a
# step fails.  Each step's time is printed.
#
#   tools/deb-check.sh [BUILD_DIR]      (default: build)
#
# Needs root, mmdebstrap, lintian, dpkg-dev (dpkg-shlibdeps) and the
# network to the Debian mirror.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m -- "${1:-$repo/build}")"
fresh_root="$repo/tools/fresh-root.sh"
source "$repo/tests/ci_mode.sh"

fail() {
  echo "deb-check: $*" >&2
  exit 1
}

started=$SECONDS
step() {
  echo "deb-check: $1 after $((SECONDS - started)) s"
}

for tool in mmdebstrap lintian dpkg-shlibdeps cpack; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
[[ "$(id -u)" == 0 ]] || fail "must run as root (it makes a Debian root with mmdebstrap)"

cmake -S "$repo" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target panelset panelset_sample_host panelset_docs
version="$(sed -n -E 's/^project\(panelset VERSION ([0-9.]+) .*/\1/p' "$repo/CMakeLists.txt")"
[[ -n "$version" ]] || fail "CMakeLists.txt names no version"
rm -f "$build"/panelset_*.deb
# Under the tightest umask, so that a permission left to it shows.
(cd "$build" && umask 077 && cpack -G DEB)
debs=("$build"/panelset_*.deb)
(( ${#debs[@]} == 1 )) && [[ -f "${debs[0]}" ]] || fail "cpack made no single panelset_*.deb in $build"
deb="${debs[0]}"
step "package built: $(basename "$deb")"

dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
# Debian's permissions and ownership: 0755 directories and the program,
# 0644 for everything else, all root's.
wrong="$(dpkg-deb --contents "$deb" | awk '
  $2 != "root/root" { print; next }
  $6 == "./usr/bin/panelset" || $6 == "./usr/bin/panelset-sample-host" { if ($1 != "-rwxr-xr-x") print; next }
  /^d/ { if ($1 != "drwxr-xr-x") print; next }
  $1 != "-rw-r--r--" { print }')"
[[ -z "$wrong" ]] || fail "entries with the wrong permissions or owner:"$'\n'"$wrong"
wrong="$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - | awk '$1 != "-rw-r--r--" && $1 !~ /^d/')"
[[ -z "$wrong" ]] || fail "control files with the wrong permissions:"$'\n'"$wrong"
for expected in "Package: panelset" "Version: $version" "Section: utils" \
    "Maintainer: PANELSET developers <panelset@panelset.invalid>" \
    "Suggests: jq"; do
  dpkg-deb --field "$deb" | grep -qF -- "$expected" || fail "the control file lacks \"$expected\""
done
# The md5sums list matches the files, and the program carries no symbols.
contents="$(mktemp -d /tmp/panelset-deb-contents.XXXXXX)"
dpkg-deb --extract "$deb" "$contents"
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./md5sums >"$contents.md5sums"
(cd "$contents" && md5sum --check --quiet "$contents.md5sums") || fail "md5sums does not match the files"
# Depends names the libraries the programs load, and nothing when they are
# linked statically.
depends="$(dpkg-deb --field "$deb" Depends)"
for program in usr/bin/panelset usr/bin/panelset-sample-host; do
  sections="$(readelf --section-headers --wide "$contents/$program")"
  ! grep -qE '\.symtab|\.debug_' <<<"$sections" || fail "$program is not stripped"
  needed="$(readelf --dynamic --wide "$contents/$program" | grep -c '(NEEDED)' || true)"
  if (( needed > 0 )); then
    [[ -n "$depends" ]] || fail "$program loads $needed libraries, but the package depends on nothing"
  else
    [[ -z "$depends" ]] || fail "$program is linked statically, but the package depends on: $depends"
  fi
done
# The licence: the MIT text in Debian's machine-readable copyright file.
grep -qxF "License: MIT" "$contents/usr/share/doc/panelset/copyright" ||
  fail "the copyright file does not say License: MIT"
grep -qF "Permission is hereby granted, free of charge" "$contents/usr/share/doc/panelset/copyright" ||
  fail "the copyright file does not carry the MIT licence text"
rm -rf --one-file-system -- "$contents" "$contents.md5sums"
echo "deb-check: lintian output follows (errors fail the check)"
lintian --display-info --display-experimental --pedantic --fail-on error "$deb" || fail "lintian reports errors"
step "lintian passed"

# The ARM packages cannot be installed here (no root of their architecture
# runs without the machine's binfmt setup); ctest -L arm checks their files
# and runs their programs under qemu.  lintian judges them here.
for arch in arm64 armhf; do
  if ! ninja -C "$build" -t query "panelset_$arch" >/dev/null 2>&1; then
    if running_in_ci; then
      fail "the $arch package is not built (its cross compiler is missing), required under CI"
    fi
    echo "deb-check: the $arch package is not built here (its cross compiler is missing)"
    continue
  fi
  cmake --build "$build" --target "panelset_$arch"
  rm -f "$build/$arch"/panelset_*.deb
  (cd "$build/$arch" && umask 077 && cpack -G DEB) >/dev/null
  arm_deb="$build/$arch/panelset_${version}_$arch.deb"
  [[ -f "$arm_deb" ]] || fail "cpack made no $(basename "$arm_deb")"
  lintian --display-info --display-experimental --pedantic --fail-on error "$arm_deb" ||
    fail "lintian reports errors for $(basename "$arm_deb")"
  step "lintian passed for $(basename "$arm_deb")"
done

root="$(mktemp -d "/tmp/panelset-deb-check.XXXXXX")"
cleanup() {
  local status=$?
  if ! "$fresh_root" remove "$root"; then
    echo "deb-check: the root $root could not be removed" >&2
    status=1
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

"$fresh_root" create "$root"
step "root made"

cp "$deb" "$root/root/"

in_root() {
  "$fresh_root" run "$root" "$@" </dev/null
}
in_root "export DEBIAN_FRONTEND=noninteractive && apt-get update -qq && \
  apt-get install -y -qq /root/$(basename "$deb") man-db"
step "package and man-db installed"

for program in panelset panelset-sample-host; do
  where="$(in_root "command -v $program")" || fail "$program is not on PATH"
  [[ "$where" == /usr/bin/$program ]] || fail "$program on PATH is '$where', not /usr/bin/$program"
done

# The sample host comes from the installed maker.
in_root "panelset-sample-host /srv/bbs/WC" || fail "panelset-sample-host failed"
before="$(sha256sum <"$root/srv/bbs/WC/NODEINFO.DAT")"

log="$root/root/panelset-run.txt"
status=0
in_root "cd /srv/bbs/WC && PANELSET_DRIVE_C=/srv/bbs panelset /N=2 /B=19200 '/U=Deb Check' /O=3 /S=3" \
  >"$log" 2>&1 || status=$?
cat "$log"
(( status == 0 )) || fail "panelset ended with exit code $status"
for expected in "NODEINFO.DAT is updated." "User: DEB CHECK" "Baud: 19200" "NoOp: Online"; do
  grep -qF -- "$expected" "$log" || fail "the run's screen lacks \"$expected\""
done
[[ "$(sha256sum <"$root/srv/bbs/WC/NODEINFO.DAT")" != "$before" ]] || fail "NODEINFO.DAT was not changed"
grep -qaF "DEB CHECK" "$root/srv/bbs/WC/NODEINFO.DAT" || fail "NODEINFO.DAT does not hold the new user text"
step "panelset from PATH updated the sample host"

for program in panelset panelset-sample-host; do
  page="$(in_root "man -w $program")" || fail "man does not find a page for $program"
  [[ "$page" == /usr/share/man/man1/$program.1.gz ]] || fail "man finds the page of $program at '$page'"
done
in_root "MANPAGER=cat MANWIDTH=80 man panelset" | grep -q "PANELSET_DRIVE_" ||
  fail "man panelset does not show the page"
in_root "test -s /usr/share/doc/panelset/copyright && test -s /usr/share/doc/panelset/changelog.gz" ||
  fail "the copyright or changelog file is missing"
in_root "test -s /usr/share/doc/panelset/examples/whos-online.sh && test -s /usr/share/doc/panelset/examples/LOGON.BAT" ||
  fail "the examples are missing"
step "man finds the manual pages in /usr/share/man/man1"
echo "deb-check: passed"
