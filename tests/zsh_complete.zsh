# SPDX-License-Identifier: MIT
# Completes a command line in an interactive zsh on a pseudo-terminal, with
# the project's completion first on fpath, and prints what the terminal
# showed: zsh completes only where it has a line editor.
#   zsh -f zsh_complete.zsh FPATH_DIR 'command line'
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PROMPT='> '; fpath=($1 \$fpath); autoload -U compinit; compinit -u -D; setopt nobeep autolist; print ready"
out=
for i in {1..50}; do
  zpty -r -t z chunk && out+=$chunk
  [[ $out == *ready* ]] && break
  sleep 0.1
done
zpty -w -n z "$2"$'\t'
out=
for i in {1..50}; do
  sleep 0.1
  while zpty -r -t z chunk; do out+=$chunk; done
  [[ $out == *$'\n'*[[:alnum:]]* ]] && (( i > 5 )) && break
done
print -r -- "$out"
zpty -d z
