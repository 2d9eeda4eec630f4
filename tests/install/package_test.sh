#!/usr/bin/env bash
# package_test.sh SOURCE_DIR BUILD_DIR DEB_BUILD_DIR: the Debian package as make deb builds
# it, read back with dpkg-deb: its name, control fields and files, the program inside linking
# libstdc++ and ncurses as shared libraries and working for another user from where it is
# unpacked, and lintian finding no error. Exits 77 (skipped) without Debian's package tools.
set -euo pipefail
src=$1 build=$2 deb_build=$3
for tool in dpkg-deb dpkg-shlibdeps cpack gzip; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
source "$src/tests/install/checks.sh"

JOBS=4 sh "$src/tools/build-deb" "$deb_build" "$tmp" >"$tmp/build.log" 2>&1 ||
    { cat "$tmp/build.log"; exit 1; }
deb=$(ls "$tmp"/*.deb)
field() { dpkg-deb -f "$deb" "$1"; }

# Unpacked, the program says its version, which names the package.
dpkg-deb -x "$deb" "$tmp/root"
version=$("$tmp/root/usr/bin/blurbwright" --version | sed -n '1s/^Blurbwright //p')
arch=$(dpkg --print-architecture)
expect_eq "the package's file name" "blurbwright_${version}_${arch}.deb" "$(basename "$deb")"
expect_eq "Package" blurbwright "$(field Package)"
expect_eq "Version" "$version" "$(field Version)"
expect_eq "Architecture" "$arch" "$(field Architecture)"
expect_eq "Recommends" "zip, libopenmpt0, libarchive13, libasound2" "$(field Recommends)"
expect_eq "Suggests" "p7zip-full, lhasa" "$(field Suggests)"
expect_eq "Section" sound "$(field Section)"
depends=$(field Depends)
for library in libc6 libstdc++6 libncursesw6; do
    [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
for loaded in libopenmpt libarchive libasound; do
    [[ $depends != *"$loaded"* ]] || fail "Depends names $loaded, which is loaded when needed"
done
# The default settings belong to the package, so removing it removes them: no conffile.
expect_eq "control members" "./control ./md5sums" \
    "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '^\./$' | sort | xargs)"

# Every file with its mode and owner.
expect_eq "the package's files" "-rwxr-xr-x root/root ./usr/bin/blurbwright
-rw-r--r-- root/root ./usr/share/bash-completion/completions/blurbwright
-rw-r--r-- root/root ./usr/share/blurbwright/BLURBWRT.CFG
-rw-r--r-- root/root ./usr/share/doc/blurbwright/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/blurbwright/copyright
-rw-r--r-- root/root ./usr/share/man/man1/blurbwright.1.gz
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_blurbwright" \
    "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | sort -k3)"
expect_eq "the manual page" "$(cat "$src/docs/blurbwright.1")" \
    "$(gzip -dc "$tmp/root/usr/share/man/man1/blurbwright.1.gz")"
expect_eq "the settings" "$(cat "$src/config/BLURBWRT.CFG")" \
    "$(cat "$tmp/root/usr/share/blurbwright/BLURBWRT.CFG")"

# Shared libstdc++ and ncurses, as Debian asks; libopenmpt, libarchive and ALSA not linked.
needed=$(LC_ALL=C readelf -d "$tmp/root/usr/bin/blurbwright" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | xargs)
for library in libstdc++.so.6 libncursesw.so.6; do
    [[ " $needed " == *" $library "* ]] || fail "the program does not link $library: $needed"
done
[[ $needed != *openmpt* && $needed != *archive* && $needed != *asound* ]] ||
    fail "the program links a library it loads when needed: $needed"

# Run from the unpacked tree by another user with an empty home: it finds the package's
# settings and lists the demo, writing nothing into that home.
demo_for_other "$build"
chmod -R a+rX "$tmp/root"
out=$(run_installed "$tmp/root/usr/bin/blurbwright" --list 2>&1) ||
    fail "the unpacked program's --list: $out"
expect_eq "--list of the demo" "$(ls "$tmp/demo" | sort)" "$(cut -f1 <<<"$out" | sort)"
expect_eq "nothing created under HOME" "" "$(cd "$tmp/home" && find . -mindepth 1)"

# lintian, where it is installed: no error (its warnings and notes are shown).
if command -v lintian >/dev/null; then
    report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges") || true
    [[ -n $report ]] && echo "$report"
    if grep -q '^E: ' <<<"$report"; then fail "lintian reports an error"; fi
else
    echo "lintian is not installed: its check is left out"
fi

exit $((failures > 0))
