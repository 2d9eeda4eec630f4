# Sourced by the install tests: a scratch directory, failed checks counted (the test ends with
# `exit $((failures > 0))`), and the demo directory another user runs an installed program in.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp" # another user runs the installed program from here
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() { # what expected actual
    [[ $2 == "$3" ]] || fail "$1"$'\n'"expected: $2"$'\n'"got:      $3"
}

# demo_for_other BUILD_DIR: the demo in $tmp/demo and an empty home in $tmp/home, both for
# another user where the test may make one run as such (nobody, as root).
demo_for_other() {
    "$1/mkdemo" "$tmp/demo"
    chmod -R a+rX "$tmp/demo"
    mkdir "$tmp/home"
    as_other=()
    if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
        as_other=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
        chown nobody "$tmp/home"
    fi
}
run_installed() { # PROGRAM ARGS...: in the demo directory, HOME empty, no XDG variables
    (cd "$tmp/demo" && env -i PATH=/usr/bin:/bin HOME="$tmp/home" "${as_other[@]}" "$@")
}
