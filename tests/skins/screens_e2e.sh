#!/usr/bin/env bash
# The real main window under every built-in skin: skin 23 at start, each radio button switches
# live, the skins look different from each other, and the fixed colours of the layout (yellow on
# black, black on cyan, the red text) stay the same pixels under all of them. The screenshots are
# kept in artifacts/skins for the contact sheet (tools/skins_contact_sheet.sh).
set -euo pipefail
MARQETH_EXE="$1/marqeth"
source "$(dirname "$0")/skins_e2e_lib.sh"
start_desktop

shots="${MARQETH_ARTIFACTS:-$MARQETH_SOURCE_DIR/artifacts}/skins"
mkdir -p "$shots"
tmp="$SKIN_WORK/shots"
mkdir -p "$tmp"

# A point of bare window background, away from every control.
bg_x=5
bg_y=258

run=$(new_run_dir)
start_app "$run"
wait_until 20 main_window_shown || fail "the main window did not appear within 20 s: $(cat "$run/log")"
window=$(main_window_id)

# shoot_when_skin N FILE: screenshots until the background shows skin N's window colour.
shoot_when_skin() {
  local want deadline=$((SECONDS + 10))
  want=$(skin_colour "$1" window)
  while [ $SECONDS -lt $deadline ]; do
    import -window "$window" "$2"
    [ "$(pixel "$2" $bg_x $bg_y)" = "$want" ] && return 0
    sleep 0.1
  done
  fail "skin $1: the window background is $(pixel "$2" $bg_x $bg_y), expected $want"
}

# Fixed parts of the layout, as crop geometries: 标签1, 编辑框1, 标签2, 编辑框2 (clipped by the window).
fixed_parts=(232x48+24+8 184x48+264+8 208x176+8+72 605x176+216+72)
red_part=429x104+392+232 # 透明标签1 above the controls that overlap it

red_mask() {
  convert "$1" -crop "$red_part" +repage -fill white -opaque '#ff0000' -fill black +opaque white "$2"
}

same_pixels() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]
}

shoot_when_skin 23 "$tmp/start.png"
echo "ok: skin 23 is in force when the main window is first shown"
# Focus matters here: under the window manager the main window is active from the start and the
# input box shows its blinking caret. The fixed parts are compared once a radio button has the focus.
click_skin "$window" 23
shoot_when_skin 23 "$tmp/start.png"
for i in "${!fixed_parts[@]}"; do
  convert "$tmp/start.png" -crop "${fixed_parts[$i]}" +repage "$tmp/fixed-$i.png"
done
red_mask "$tmp/start.png" "$tmp/red.png"
[ "$(pixel "$tmp/fixed-0.png" 1 1)" = 000000 ] || fail "标签1 is not black at start"
[ "$(pixel "$tmp/fixed-1.png" 10 10)" = 00ffff ] || fail "编辑框1 is not cyan at start"

declare -A button_looks
for n in $(seq 1 33); do
  shot="$shots/$(printf 'skin-%02d.png' "$n")"
  click_skin "$window" "$n"
  shoot_when_skin "$n" "$shot"
  for i in "${!fixed_parts[@]}"; do
    convert "$shot" -crop "${fixed_parts[$i]}" +repage "$tmp/part.png"
    same_pixels "$tmp/part.png" "$tmp/fixed-$i.png" || fail "skin $n changes the fixed look of ${fixed_parts[$i]}"
  done
  red_mask "$shot" "$tmp/red-now.png"
  same_pixels "$tmp/red-now.png" "$tmp/red.png" || fail "skin $n changes the red text of 透明标签1"
  # the look of the push button "获取拼音" tells the skins apart
  look=$(convert "$shot" -crop 152x48+472+8 +repage rgb:- | md5sum | cut -d' ' -f1)
  [ -z "${button_looks[$look]:-}" ] || fail "skin $n looks like skin ${button_looks[$look]}"
  button_looks[$look]=$n
done
echo "ok: all 33 skins switch live, look different, and keep the fixed colours of the layout"

# clicking the same button again applies the skin again
click_skin "$window" 7
shoot_when_skin 7 "$tmp/again.png"
click_skin "$window" 7
shoot_when_skin 7 "$tmp/again.png"
stop_app
echo "ok: screenshots in $shots"
