# zsh_complete.zsh FPATH_DIR WORDS...: the command line after a Tab at its end, in an
# interactive zsh with the completion system and FPATH_DIR's completion functions.
dir=$1
shift
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "bindkey -e; PS1=; fpath=($dir \$fpath); autoload -U compinit; compinit -u -D"
# The line is printed between marks that its own echo does not hold.
zpty -n -w z "$*"$'\t\x01print -r -- "<""<" \x05 ">"">"\n'
zpty -r z out $'*<< *>>*' || exit 1
out=${out##*<< }
print -r -- ${out%% >>*}
zpty -d z
