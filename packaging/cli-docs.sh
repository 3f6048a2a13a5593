#!/usr/bin/env bash
# cli-docs.sh CLI OUTDIR VERSION
# Writes the manual page orvane-cli.1 and the bash completion orvane-cli from what the
# built orvane-cli says of itself (--help, and VERB --help for each verb), so that neither
# can drift from the program.
set -euo pipefail
export LC_ALL=C
CLI=$1
out=$2
version=$3
mkdir -p "$out"
# shellcheck source=cli-help.sh
source "$(dirname "$0")/cli-help.sh"

# Text for troff: backslashes, minus signs and a dot or quote that would begin a request.
roff() {
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

verbs=$(cli_verbs)

{
  echo '.TH ORVANE\-CLI 1 "" "orvane\-cli '"$version"'" "User Commands"'
  echo '.SH NAME'
  echo 'orvane\-cli \- Orvane'"'"'s tools without a window'
  echo '.SH SYNOPSIS'
  echo '.B orvane\-cli'
  echo '.I VERB'
  echo '.RI [ ARGUMENTS ]'
  echo '.br'
  echo '.B orvane\-cli'
  echo '.RB [ \-\-help | \-\-version ]'
  echo '.SH DESCRIPTION'
  echo 'orvane\-cli drives the same code as the program Orvane, without a window. It works in'
  echo 'the current directory as Orvane'"'"'s program directory: the engine databases, sessions,'
  echo 'reports and settings (rkd.ini) below it. Run it in the folder the program works in,'
  echo 'such as ~/Orvane. One Orvane at a time writes there: a verb that writes (spider,'
  echo 'submit, crawl, update, indexnow, profile import) exits 1 while the window or another'
  echo 'such verb works in the same program directory.'
  echo '.SH VERBS'
  for verb in $verbs; do
    help=$("$CLI" "$verb" --help)
    echo ".SS $verb"
    echo '.nf'
    printf '%s\n' "$help" | sed -n '1,/^$/p' | sed -e 's/^Usage: //' -e 's/^       //' -e '/^$/d' | roff
    echo '.fi'
    echo '.PP'
    printf '%s\n' "$help" | sed -n '/^$/,/^Options:/p' | sed -e '/^$/d' -e '/^Options:/d' | roff
    cli_options "$verb" | while IFS=$'\t' read -r option text; do
      echo '.TP'
      printf '.B %s\n' "$(printf '%s' "$option" | roff)"
      printf '%s\n' "$text" | roff
    done
  done
  echo '.SH EXIT STATUS'
  echo '0 when the verb did what it promised; 2 when it was called wrongly (the reason and'
  echo 'where to look go to standard error); otherwise 1, or the code its description names,'
  echo 'after saying why.'
  echo '.SH OUTPUT'
  echo 'Standard output carries what a verb prints (status lines, records, lists); standard'
  echo 'error carries messages and the counts of long work.'
  echo '.SH SEE ALSO'
  echo '.BR orvane (1),'
  echo '.BR orvane\-demo\-server (1)'
} >"$out/orvane-cli.1"

{
  echo '# bash completion for orvane-cli, made from its own help.'
  echo '_orvane_cli() {'
  echo '  local cur=${COMP_WORDS[COMP_CWORD]} options subverbs'
  echo '  if [ "$COMP_CWORD" -eq 1 ]; then'
  echo "    mapfile -t COMPREPLY < <(compgen -W \"$(echo $verbs) --help --version\" -- \"\$cur\")"
  echo '    return'
  echo '  fi'
  echo '  case ${COMP_WORDS[1]} in'
  for verb in $verbs; do
    echo "    $verb) options=\"$(echo $(cli_option_names "$verb"))\" subverbs=\"$(echo $(cli_subverbs "$verb"))\" ;;"
  done
  echo '    *) options="" subverbs="" ;;'
  echo '  esac'
  echo '  if [ "$COMP_CWORD" -eq 2 ] && [ -n "$subverbs" ]; then'
  echo '    mapfile -t COMPREPLY < <(compgen -W "$subverbs" -- "$cur")'
  echo '  elif [[ $cur == -* ]]; then'
  echo '    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")'
  echo '  else'
  echo '    mapfile -t COMPREPLY < <(compgen -f -- "$cur")'
  echo '  fi'
  echo '}'
  echo 'complete -o filenames -F _orvane_cli orvane-cli'
} >"$out/orvane-cli"
