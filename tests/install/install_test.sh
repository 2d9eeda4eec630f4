#!/usr/bin/env bash
# install_test.sh SOURCE_DIR BUILD_DIR: an install under a PREFIX and one staged under DESTDIR,
# as a user meets them: every file in its place and nothing anywhere else, the installed
# program run by another user with an empty home and no XDG variables finds the installed
# settings and lists the demo while nothing is written into that home, the bash completion
# completes, and uninstall takes it all away again.
set -euo pipefail
src=$1 build=$2
source "$src/tests/install/checks.sh"
files_under() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort); }
installed="bin/blurbwright
share/bash-completion/completions/blurbwright
share/blurbwright/BLURBWRT.CFG
share/man/man1/blurbwright.1
share/zsh/site-functions/_blurbwright"

# The installing user's home: an install writes nothing there.
mkdir "$tmp/installer-home"
install() { # DESTDIR PREFIX
    env -u XDG_CONFIG_HOME HOME="$tmp/installer-home" DESTDIR="$1" \
        cmake --install "$build" --prefix "$2" --component blurbwright >/dev/null
}
uninstall() { # DESTDIR
    cmake -DMANIFEST="$build/install_manifest_blurbwright.txt" -DDESTDIR="$1" \
        -P "$src/cmake/uninstall.cmake" >/dev/null
}

demo_for_other "$build"
demo_names=$(ls "$tmp/demo" | sort)

# An install under PREFIX.
prefix=$tmp/prefix
install "" "$prefix"
expect_eq "files under PREFIX" "$installed" "$(files_under "$prefix")"
expect_eq "the installed settings are the default ones" \
    "$(cat "$src/config/BLURBWRT.CFG")" "$(cat "$prefix/share/blurbwright/BLURBWRT.CFG")"
expect_eq "nothing in the installing user's home" "" "$(files_under "$tmp/installer-home")"

if out=$(run_installed "$prefix/bin/blurbwright" --list 2>"$tmp/err"); then
    expect_eq "--list of the demo by the installed program" "$demo_names" \
        "$(cut -f1 <<<"$out" | sort)"
else
    fail "--list exited with $?: $(cat "$tmp/err")"
fi
expect_eq "--list says nothing on standard error" "" "$(cat "$tmp/err")"
help=$(run_installed "$prefix/bin/blurbwright" --help)
[[ $help == *$'\n'"  $tmp/home/.config/blurbwright/BLURBWRT.CFG"$'\n'"  /etc/xdg/blurbwright/BLURBWRT.CFG"$'\n'"  $prefix/share/blurbwright/BLURBWRT.CFG  (in use)"$'\n'"For settings of your own, copy the one in use into $tmp/home/.config/blurbwright/"$'\n'* ]] ||
    fail "--help does not name the places in order, the installed one in use:"$'\n'"$help"
expect_eq "nothing created under HOME" "" "$(cd "$tmp/home" && find . -mindepth 1)"

# The installed bash completion, with bash-completion's helpers where they are installed and
# without them.
complete_words() { # BASH_COMPLETION_OR_EMPTY WORDS...: what completing the last word offers
    (cd "$tmp/demo" && bash -c '
        [[ -n $1 ]] && source "$1"
        source "$2"
        shift 2
        COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
        _blurbwright
        printf "%s\n" "${COMPREPLY[@]}" | sort' sh "$@")
}
mkdir "$tmp/demo/pop" "$tmp/demo/popcorn"
completion=$prefix/share/bash-completion/completions/blurbwright
for helpers in "" /usr/share/bash-completion/bash_completion; do
    [[ -z $helpers || -f $helpers ]] || continue
    expect_eq "--li with ${helpers:-plain bash}" "--list" \
        "$(complete_words "$helpers" "$completion" blurbwright --li)"
    expect_eq "-r --j with ${helpers:-plain bash}" "--json" \
        "$(complete_words "$helpers" "$completion" blurbwright -r --j)"
    expect_eq "--du with ${helpers:-plain bash}" "--dupes" \
        "$(complete_words "$helpers" "$completion" blurbwright --du)"
    # Directories only: paper.ult is a file of the demo.
    expect_eq "DIR with ${helpers:-plain bash}" "pop"$'\n'"popcorn" \
        "$(complete_words "$helpers" "$completion" blurbwright --list p)"
    expect_eq "nothing after --help" "" \
        "$(complete_words "$helpers" "$completion" blurbwright --help p)"
done
# The installed zsh completion, where zsh is installed: the line after a Tab.
if command -v zsh >/dev/null; then
    for case in "--li|--list" "-r --js|-r --json" "--du|--dupes" "--list p|--list pop" \
        "--list popc|--list popcorn" "--help --|--help --"; do
        words=${case%|*} expected=${case#*|}
        got=$(cd "$tmp/demo" && timeout 20 zsh -f "$src/tests/install/zsh_complete.zsh" \
            "$prefix/share/zsh/site-functions" blurbwright $words)
        expect_eq "zsh: blurbwright $words" "blurbwright $expected" "$got"
    done
else
    echo "zsh is not installed: its completion is left untried"
fi
rmdir "$tmp/demo/pop" "$tmp/demo/popcorn"

uninstall ""
expect_eq "files left under PREFIX after uninstall" "" "$(files_under "$prefix")"
[[ ! -e $prefix/share/blurbwright ]] || fail "uninstall left share/blurbwright"

# Staged under DESTDIR, as a package build does: everything below it, the staged program
# finding its settings where it stands.
stage=$tmp/stage
install "$stage" /usr/local
expect_eq "files under DESTDIR" "$(sed 's|^|usr/local/|' <<<"$installed")" \
    "$(files_under "$stage")"
out=$(run_installed "$stage/usr/local/bin/blurbwright" --list 2>&1) || fail "staged --list: $out"
expect_eq "--list of the demo by the staged program" "$demo_names" "$(cut -f1 <<<"$out" | sort)"
uninstall "$stage"
expect_eq "files left under DESTDIR after uninstall" "" "$(files_under "$stage")"

exit $((failures > 0))
