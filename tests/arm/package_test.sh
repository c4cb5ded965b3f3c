#!/usr/bin/env bash
# The package of one ARM build as a user on that machine gets it, checked
# without installing it (tools/arm-root-check.sh installs it in a root of
# its own architecture): cpack makes it from the ARM build folder; dpkg-deb shows its control
# fields and files: its architecture and version, the same files as the
# package for this machine, Debian's permissions, static stripped programs
# and so no Depends, and the MIT licence in its copyright file.  Then the
# unpacked programs run under qemu: panelset-sample-host makes a host,
# panelset updates a node on it and lists it.
#   package_test.sh ARCH ARM_BUILD_DIR QEMU SOURCE_DIR WORK_DIR
set -uo pipefail

arch="$1" build="$2" qemu="$3" source="$4" work="$5"
source "$source/tests/ci_mode.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" >/dev/null; then
    if running_in_ci; then
      echo "required under CI: $tool is missing (Debian packages cmake, dpkg-dev, binutils)"
      exit 1
    fi
    echo "SKIPPED: $tool is missing (Debian packages cmake, dpkg-dev, binutils)"
    exit 77
  fi
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
version="$(sed -n -E 's/^project\(panelset VERSION ([0-9.]+) .*/\1/p' "$source/CMakeLists.txt")"
if ! (cd "$work" && umask 077 && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the $arch package"
  exit 1
fi
deb="$work/out/panelset_${version}_${arch}.deb"
[[ -f "$deb" ]] || { ls -R "$work/out"; echo "FAIL: cpack made no $(basename "$deb")"; exit 1; }

for field in "Package: panelset" "Version: $version" "Architecture: $arch" \
    "Maintainer: PANELSET developers <panelset@panelset.invalid>"; do
  dpkg-deb --field "$deb" | grep -qxF -- " $field" || dpkg-deb --field "$deb" | grep -qxF -- "$field" ||
    fail "the control file lacks \"$field\""
done
[[ -z "$(dpkg-deb --field "$deb" Depends)" ]] || fail "the static programs' package depends on: $(dpkg-deb --field "$deb" Depends)"

# The same files as the package for this machine would hold.
expected="./usr/
./usr/bin/
./usr/bin/panelset
./usr/bin/panelset-sample-host
./usr/share/
./usr/share/doc/
./usr/share/doc/panelset/
./usr/share/doc/panelset/changelog.gz
./usr/share/doc/panelset/copyright
./usr/share/doc/panelset/examples/
./usr/share/doc/panelset/examples/LOGOFF.BAT
./usr/share/doc/panelset/examples/LOGON.BAT
./usr/share/doc/panelset/examples/cron.d/
./usr/share/doc/panelset/examples/cron.d/panelset-whos-online
./usr/share/doc/panelset/examples/logoff.sh
./usr/share/doc/panelset/examples/logon.sh
./usr/share/doc/panelset/examples/notify.sh
./usr/share/doc/panelset/examples/panelset-whos-online.service
./usr/share/doc/panelset/examples/panelset.conf
./usr/share/doc/panelset/examples/reset-nodes.sh
./usr/share/doc/panelset/examples/whos-online-watch.sh
./usr/share/doc/panelset/examples/whos-online.sh
./usr/share/lintian/
./usr/share/lintian/overrides/
./usr/share/lintian/overrides/panelset
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/panelset-sample-host.1.gz
./usr/share/man/man1/panelset.1.gz
./usr/share/man/man5/
./usr/share/man/man5/panelset.conf.5.gz"
listed="$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | sort)"
[[ "$listed" == "$(sort <<<"$expected")" ]] || fail "the package holds:"$'\n'"$listed"
wrong="$(dpkg-deb --contents "$deb" | awk '
  $2 != "root/root" { print; next }
  $6 ~ /^\.\/usr\/bin\/./ { if ($1 != "-rwxr-xr-x") print; next }
  /^d/ { if ($1 != "drwxr-xr-x") print; next }
  $1 != "-rw-r--r--" { print }')"
[[ -z "$wrong" ]] || fail "entries with the wrong permissions or owner:"$'\n'"$wrong"

unpacked="$work/unpacked"
dpkg-deb --extract "$deb" "$unpacked"
copyright="$unpacked/usr/share/doc/panelset/copyright"
grep -qxF "License: MIT" "$copyright" || fail "the copyright file does not say License: MIT"
grep -qF "Permission is hereby granted, free of charge" "$copyright" || fail "the copyright file lacks the MIT text"
cmp -s "$copyright" "$source/doc/copyright" || fail "the copyright file differs from doc/copyright"
machine="$(case "$arch" in arm64) echo AArch64 ;; armhf) echo ARM ;; esac)"
for program in panelset panelset-sample-host; do
  header="$(readelf --file-header --program-headers --section-headers --wide "$unpacked/usr/bin/$program")"
  grep -qE "Machine: +$machine\$" <<<"$header" || fail "usr/bin/$program is not built for $arch"
  ! grep -q "INTERP" <<<"$header" || fail "usr/bin/$program is not linked statically"
  ! grep -qE '\.symtab|\.debug_' <<<"$header" || fail "usr/bin/$program is not stripped"
done

# The first try of the manual page, with the unpacked programs under qemu.
host="$work/bbs"
"$qemu" "$unpacked/usr/bin/panelset-sample-host" "$host/WC" || fail "panelset-sample-host failed"
run="$(cd "$host/WC" && PANELSET_DRIVE_C="$host" "$qemu" "$unpacked/usr/bin/panelset" /N=1 /B=9600 /U=Guest 2>&1)"
status=$?
(( status == 0 )) && grep -qF "NODEINFO.DAT is updated." <<<"$run" || fail "the update ended with $status:"$'\n'"$run"
list="$(cd "$host/WC" && PANELSET_DRIVE_C="$host" "$qemu" "$unpacked/usr/bin/panelset" /L 2>&1)"
grep -qF "*  1  9600 GUEST" <<<"$list" || fail "the list does not show the update:"$'\n'"$list"

if (( failures == 0 )); then
  rm -rf "$work"
  echo "the $arch package holds the programs, the pages and the MIT licence, and runs under qemu"
fi
(( failures == 0 ))
