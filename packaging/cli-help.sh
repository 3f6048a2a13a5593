# What orvane-cli says of itself, read from its --help texts; sourced by the scripts that
# make its manual page and completion, with CLI set to the orvane-cli to ask.

# The verbs, in the order --help lists them.
cli_verbs() {
  "$CLI" --help | sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p' | uniq
}

# The options of VERB, one "OPTION<TAB>TEXT" line each; a description that wraps onto
# further lines is joined into one.
cli_options() {
  "$CLI" "$1" --help | sed -n '/^Options:/,$p' | sed 1d | awk '
    /^  -/ {
      if (option != "") print option "\t" text
      line = substr($0, 3)
      split_at = match(line, /  +/)
      option = substr(line, 1, split_at - 1)
      text = substr(line, split_at + RLENGTH)
      next
    }
    /^ +[^ ]/ { sub(/^ +/, ""); text = text " " $0 }
    END { if (option != "") print option "\t" text }'
}

# The option names of VERB ("--name"), sorted.
cli_option_names() {
  cli_options "$1" | cut -f1 | grep -o -- '--[a-z][a-z-]*' | sort -u
}

# The words a VERB takes before anything else, when its forms begin with one
# ("profile export NAME", "profile import NAME FILE").
cli_subverbs() {
  "$CLI" "$1" --help | sed -n '1,/^$/p' | sed -e 's/^Usage: //' -e 's/^ *//' |
    awk '$3 ~ /^[a-z][a-z-]*$/ { print $3 }' | sort -u
}
