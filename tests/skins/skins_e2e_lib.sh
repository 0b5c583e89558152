# Shared by the skin end-to-end tests: run directories, the program, its windows, pixels.
# shellcheck shell=bash

source "$MARQETH_SOURCE_DIR/tests/support/e2e.sh"

e2e_new_folder skins
SKIN_WORK=$new_folder
chmod 755 "$SKIN_WORK"

# new_run_dir: an empty run directory holding only a copy of the program; prints its path.
new_run_dir() {
  local dir
  dir=$(mktemp -d "$SKIN_WORK/run.XXXXXX")
  chmod 755 "$dir"
  cp "$MARQETH_EXE" "$dir/marqeth"
  echo "$dir"
}

# start_app DIR [COMMAND PREFIX...]: starts the program in DIR; sets APP_PID. Output goes to DIR/log.
start_app() {
  local dir=$1
  shift
  (cd "$dir" && ulimit -c unlimited && exec "$@" ./marqeth) >"$dir/log" 2>&1 &
  APP_PID=$!
  e2e_track "$APP_PID"
}

# stop_app: ends the running program.
stop_app() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
}

# The main window (821 × 502 client area) among the visible windows named Marqeth; empty if none.
main_window_id() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Marqeth$' 2>/dev/null); do
    xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 821x502' && { echo "$id"; return 0; }
  done
  return 0
}


main_window_shown() { [ -n "$(main_window_id)" ]; }

# wait_for_exit SECONDS: waits for the program to end; sets APP_RC. False when it is still running.
wait_for_exit() {
  wait_until "$1" bash -c "! kill -0 $APP_PID 2>/dev/null" || return 1
  APP_RC=0
  wait "$APP_PID" || APP_RC=$?
  return 0
}

# click_skin WINDOW N: clicks the indicator of the radio button "单选框N".
click_skin() {
  local lefts=(8 72 136 200 264 320 376 432 488 544 608 672 736 8 80 144 208 264 320 384 448 504 568 632 696 760
    8 72 136 208 272 328 392)
  local n=$2 top
  if [ "$n" -le 13 ]; then top=28; elif [ "$n" -le 26 ]; then top=56; else top=80; fi
  xdotool mousemove --window "$1" $((${lefts[$((n - 1))]} + 7)) $((408 + top)) click 1
}

# pixel IMAGE X Y: the pixel as lower-case rrggbb.
pixel() {
  convert "$1" -format "%[hex:u.p{$2,$3}]" info: | tr 'A-F' 'a-f' | cut -c1-6
}

# skin_colour N KEY: a colour of built-in skin N, as rrggbb.
skin_colour() {
  grep -m1 "^$2 = #" "$(printf '%s/src/skins/data/skin%02d.she.txt' "$MARQETH_SOURCE_DIR" "$1")" | sed 's/.*#//'
}
