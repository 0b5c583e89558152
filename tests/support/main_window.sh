# Sourced by end-to-end tests: drives the main window the way a user does. Needs xvfb.sh sourced.
# shellcheck shell=bash

# Client coordinates of the form: input box at (264, 8, 184x48), look-up button at (472, 8, 152x48),
# output box at (216, 72, 672x176).
main_window_click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# look_up WINDOW TEXT EXPECTED SECONDS: types TEXT into the input box, clicks "获取拼音", and reads
# the output box back the way a user would copy it until it holds EXPECTED or time is up. The last
# text read is left in LOOKED_UP.
look_up() {
  local win=$1 text=$2 expected=$3 deadline=$((SECONDS + $4))
  xdotool windowfocus --sync "$win"
  main_window_click "$win" 356 32
  echo -n "$text" | xclip -selection clipboard -i
  xdotool key --clearmodifiers ctrl+v
  main_window_click "$win" 548 32
  LOOKED_UP=""
  while [ $SECONDS -lt $deadline ]; do
    main_window_click "$win" 400 160
    xdotool key --clearmodifiers ctrl+a ctrl+c
    LOOKED_UP=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ "$LOOKED_UP" = "$expected" ] && return 0
    sleep 0.2
  done
  return 1
}
