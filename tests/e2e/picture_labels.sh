#!/usr/bin/env bash
# A viewer's labels in its pictures, with real key events on X11 with
# openbox: the mol viewer (mol_viewer.cpp) draws its atoms' element labels
# over the scene once L is pressed. Then Ctrl+S holds them, and so does
# Ctrl+Shift+S's poster, four times larger where the window has them; the
# key help shown over the view is in neither. Pictures taken the same way
# with the labels off hold the scene alone, as --snapshot does.
#
#   picture_labels.sh PATH-TO-ostrel-mol-viewer
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly VIEWER=${1:?usage: picture_labels.sh PATH-TO-ostrel-mol-viewer}
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=20
readonly EXIT_SECONDS=30

e2e_require_tools xdotool convert compare

home="$E2E_TMP/home"
mkdir -p "$home"
molecule="$E2E_TMP/water.xyz"
printf '3\nwater\nO 3.70 -1.30 2.90\nH 4.46 -0.71 2.90\nH 2.94 -0.71 2.90\n' >"$molecule"

# The box of the pixels where two pictures of one size differ, as
# "LEFT TOP RIGHT BOTTOM" (right and bottom exclusive); empty when alike.
differing_box() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -format '%@' info: |
    awk -F'[x+]' '$1 > 0 { print $3, $4, $3 + $1, $4 + $2 }'
}

pictures_now() { { compgen -G "$home/*.png" || true; } | sort; }
# take KEYS: presses KEYS and waits for the one new picture; sets PICTURE.
take() {
  local before
  before=$(pictures_now)
  e2e_key "$window" "$1"
  new_picture() { [[ -n $(comm -13 <(echo "$before") <(pictures_now)) ]]; }
  e2e_wait_until "$CHANGE_SECONDS" "$1 to write a picture" new_picture
  PICTURE=$(comm -13 <(echo "$before") <(pictures_now))
  # A poster is written while the caption says so: wait until it is whole.
  e2e_wait_until "$CHANGE_SECONDS" "the picture to be written" convert "$PICTURE" info:
}

e2e_start_desktop
e2e_start_app viewer env -u XDG_CONFIG_HOME HOME="$home" "$VIEWER" --size 320x240 --still "$molecule"
viewer_pid=$E2E_PID
e2e_wait_window "$viewer_pid" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
plain_shot=$E2E_SHOT

take ctrl+s
plain=$PICTURE
take ctrl+shift+s
plain_poster=$PICTURE
[[ $(e2e_image_size "$plain_poster") == "1280 960" ]] || e2e_fail "the poster is $(e2e_image_size "$plain_poster")"

e2e_key "$window" l
e2e_wait_picture_change "$window" "$plain_shot" "$CHANGE_SECONDS"
labelled_shot=$E2E_SHOT
e2e_key "$window" question
e2e_wait_picture_change "$window" "$labelled_shot" "$CHANGE_SECONDS"
take ctrl+s
labelled=$PICTURE
take ctrl+shift+s
labelled_poster=$PICTURE

# The window's picture: the labels as the window shows them, no key help.
! e2e_images_differ "$labelled" "$labelled_shot" || e2e_fail "Ctrl+S with the key help shown is not the labelled view"
read -r l t r b <<<"$(differing_box "$plain" "$labelled")"
[[ -n $l ]] || e2e_fail "Ctrl+S holds no labels"
e2e_log "Ctrl+S: the labels at $l,$t-$r,$b, no key help"

# The poster: the labels four times larger, where the window has them.
read -r pl pt pr pb <<<"$(differing_box "$plain_poster" "$labelled_poster")"
[[ -n $pl ]] || e2e_fail "the poster holds no labels"
for pair in "$pl $l" "$pt $t" "$pr $r" "$pb $b"; do
  read -r big small <<<"$pair"
  (( big >= 4 * small - 12 && big <= 4 * small + 12 )) ||
    e2e_fail "the poster's labels are at $pl,$pt-$pr,$pb, the window's at $l,$t-$r,$b"
done
e2e_log "Ctrl+Shift+S: the labels at $pl,$pt-$pr,$pb, four times the window's"

e2e_key "$window" Escape
e2e_wait_exit "$viewer_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the viewer with exit code $E2E_STATUS"

# Headless, the labels off: --snapshot holds what Ctrl+S held.
e2e_start_program snapshot env -u DISPLAY SDL_VIDEODRIVER=offscreen "$VIEWER" --size 320x240 \
  --still --view "$plain" --snapshot "$E2E_TMP/headless.png" "$molecule"
e2e_wait_exit "$E2E_PID" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "--snapshot exited with code $E2E_STATUS"
[[ -z $(differing_box "$plain" "$E2E_TMP/headless.png") ]] || e2e_fail "--snapshot differs from Ctrl+S"
e2e_log "--snapshot with the labels off: Ctrl+S's picture"
e2e_log "pass"
