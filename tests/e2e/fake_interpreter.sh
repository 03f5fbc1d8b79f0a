#!/bin/sh
# Stands in for the command interpreter in the end-to-end tests of the hand-over: it writes
# down what it was given and the terminal it found, writes a line where it finds the cursor,
# and ends with a nonzero exit code, which the menu must not look at.
#   FAKE_ARGS_FILE   its arguments, one a line
#   FAKE_STTY_FILE   `stty -g` of its standard input, the terminal
#   FAKE_WAIT=1      after "READY", reads one line before it ends (a Ctrl+C ends it there)
#   FAKE_AFTER_FILE  holds that line once it has been read
#   FAKE_STDIN_FILE  all of its standard input, read to its end before it ends
printf '%s\n' "$@" > "$FAKE_ARGS_FILE"
stty -g > "$FAKE_STTY_FILE"
printf 'CHILD WAS HERE'
if [ "$FAKE_WAIT" = 1 ]; then
  printf ' READY'
  read -r line
  printf '%s' "$line" > "$FAKE_AFTER_FILE"
fi
if [ -n "$FAKE_STDIN_FILE" ]; then
  cat > "$FAKE_STDIN_FILE"
fi
printf ' DONE'
exit 3
