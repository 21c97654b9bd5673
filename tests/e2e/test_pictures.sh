#!/usr/bin/env bash
# Pictures beyond the window, on X11 with openbox, in a temporary HOME with
# no pictures folder (so the home folder takes them). Headless: --snapshot
# at a size no window here could have, supersampled; bad values exit 2 and
# write nothing; --record and --snapshot twice give the same files. In the
# window:
# Ctrl+Shift+S writes a picture of four times the window's size; Ctrl+R,
# a spin, Ctrl+R gives as many files as the caption counted; Ctrl+S with
# the key help shown writes the picture it writes without it.
#
#   test_pictures.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_pictures.sh PATH-TO-ostrel-demo}

readonly SIZE=320x240
readonly VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0'
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=20
readonly EXIT_SECONDS=30
readonly RECORDED_AT_LEAST=20

e2e_require_tools xdotool convert

home="$E2E_TMP/home"
mkdir -p "$home"

# headless NAME ARGUMENTS...: the demo on the offscreen driver; sets E2E_STATUS.
headless() {
  local name=$1
  shift
  e2e_start_program "$name" env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen HOME="$home" "$DEMO" "$@"
  e2e_wait_exit "$E2E_PID" "$EXIT_SECONDS"
}

# Wider than Xvfb's screen and the offscreen driver's first surface alike.
big="$E2E_TMP/big.png"
headless big --size 6000x700 --view "$VIEW" --supersample 2 --snapshot "$big"
(( E2E_STATUS == 0 )) || e2e_fail "--snapshot --size 6000x700 --supersample 2 exited with code $E2E_STATUS"
[[ $(e2e_image_size "$big") == "6000 700" ]] || e2e_fail "the big snapshot is $(e2e_image_size "$big")"
e2e_log "--snapshot --size 6000x700 --supersample 2: a 6000x700 picture"

# Bad values: exit 2, nothing written.
mkdir -p "$E2E_TMP/taken"
: >"$E2E_TMP/taken/old.png"
bad_cases=(
  "--supersample 5 --snapshot $E2E_TMP/bad.png"
  "--supersample 2"
  "--record $E2E_TMP/taken --frames 3"
  "--record $E2E_TMP/bad --frames 0"
  "--record $E2E_TMP/bad"
  "--frames 3"
  "--spin 1 --snapshot $E2E_TMP/bad.png"
  "--record $E2E_TMP/bad --frames 2 --snapshot $E2E_TMP/bad.png"
)
for case in "${bad_cases[@]}"; do
  read -r -a arguments <<<"$case"
  headless bad "${arguments[@]}"
  (( E2E_STATUS == 2 )) || e2e_fail "'$case' exited with code $E2E_STATUS, expected 2"
  [[ ! -e $E2E_TMP/bad.png && ! -e $E2E_TMP/bad ]] || e2e_fail "'$case' wrote a file"
done
[[ $(ls -A "$E2E_TMP/taken") == old.png ]] || e2e_fail "a refused --record changed its folder"
e2e_log "bad values exit 2 and write nothing"

# Two recordings of the same spin: the same files, byte for byte.
for run in first second; do
  headless "record-$run" --size 200x150 --view "$VIEW" --spin 20,2 --record "$E2E_TMP/$run" --frames 8
  (( E2E_STATUS == 0 )) || e2e_fail "--record ($run) exited with code $E2E_STATUS"
done
[[ $(cd "$E2E_TMP/first" && echo *) == "000001.png 000002.png 000003.png 000004.png 000005.png 000006.png 000007.png 000008.png" ]] ||
  e2e_fail "--record --frames 8 wrote: $(ls "$E2E_TMP/first")"
diff -r "$E2E_TMP/first" "$E2E_TMP/second" >/dev/null || e2e_fail "two recordings of the same spin differ"
e2e_images_differ "$E2E_TMP/first/000001.png" "$E2E_TMP/first/000008.png" || e2e_fail "the recorded spin does not move"
e2e_log "--record: 8 frames, the same bytes twice"

# What is at --snapshot's path: a FIFO is refused and stays; through a
# link, the file it names gets the picture and the link stays.
mkfifo "$E2E_TMP/fifo.png"
headless fifo --size 64x48 --snapshot "$E2E_TMP/fifo.png"
(( E2E_STATUS == 1 )) || e2e_fail "--snapshot onto a FIFO exited with code $E2E_STATUS"
[[ -p $E2E_TMP/fifo.png ]] || e2e_fail "--snapshot replaced a FIFO"
grep -q 'FIFO' "$E2E_TMP/fifo.stderr.log" || e2e_fail "--snapshot onto a FIFO said: $(<"$E2E_TMP/fifo.stderr.log")"
mkdir -p "$E2E_TMP/target"
: >"$E2E_TMP/target/picture.png"
ln -s target/picture.png "$E2E_TMP/link.png"
headless link --size 64x48 --snapshot "$E2E_TMP/link.png"
(( E2E_STATUS == 0 )) || e2e_fail "--snapshot through a link exited with code $E2E_STATUS"
[[ -L $E2E_TMP/link.png && $(e2e_image_size "$E2E_TMP/target/picture.png") == "64 48" ]] ||
  e2e_fail "--snapshot through a link did not write the file it names"
e2e_log "--snapshot: a FIFO refused, a link written through"

# The same view, size and options: the same file, byte for byte.
for run in first second; do
  headless "snapshot-$run" --size 640x480 --view "$VIEW" --snapshot "$E2E_TMP/$run.png"
  (( E2E_STATUS == 0 )) || e2e_fail "--snapshot ($run) exited with code $E2E_STATUS"
done
cmp -s "$E2E_TMP/first.png" "$E2E_TMP/second.png" || e2e_fail "two snapshots of the same view differ"
e2e_log "--snapshot --size 640x480: the same bytes twice"

# A turntable: the demo's own damping left as it is, 360 frames of
# --spin 10,0 are one whole turn at a constant speed: frame 361's view is
# frame 1's a turn on (and its picture frame 1's, but for the rounding of
# the turned angle's sine, a pixel or so), frame 181's half a turn on.
headless turntable --size 160x120 --view "$VIEW" --spin 10,0 --record "$E2E_TMP/turntable" --frames 361
(( E2E_STATUS == 0 )) || e2e_fail "--record --frames 361 exited with code $E2E_STATUS"
turned() { identify -format '%[ostrel-view]' "$E2E_TMP/turntable/$1.png" | sed -n 's/.* phi=\([^ ]*\) .*/\1/p'; }
[[ "$(turned 000001) $(turned 000181) $(turned 000361)" == "25 205 385" ]] ||
  e2e_fail "--spin 10,0 turned to $(turned 000001), $(turned 000181), $(turned 000361) at frames 1, 181, 361"
differing=$(compare -metric AE "$E2E_TMP/turntable/000001.png" "$E2E_TMP/turntable/000361.png" null: 2>&1 || true)
(( differing <= 16 )) || e2e_fail "frame 361 differs from frame 1 in $differing pixels"
rm -rf "$E2E_TMP/turntable"
e2e_log "--record --spin 10,0: frames 1, 181, 361 at phi 25, 205, 385; 361 is 1 but for $differing pixels"

# A recording of frames far larger than it may hold (201 MB each, against
# its bound of 256 MiB): drawn and written band by band, its peak resident
# size stays that of one band of tiles, not of the frames (four whole
# frames would be 805 MB).
readonly RECORD_MEMORY_LIMIT_KB=$(( 600 * 1024 ))
e2e_require_tools /usr/bin/time
e2e_start_program record-big env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen HOME="$home" \
  /usr/bin/time -f '%M' -o "$E2E_TMP/record-big.rss" "$DEMO" --size 8192x8192 --view "$VIEW" --spin 20,0 \
  --record "$E2E_TMP/big-frames" --frames 4
e2e_wait_exit "$E2E_PID" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "--record --size 8192x8192 exited with code $E2E_STATUS"
[[ $(cd "$E2E_TMP/big-frames" && echo *) == "000001.png 000002.png 000003.png 000004.png" ]] ||
  e2e_fail "--record at 8192x8192 wrote: $(ls -A "$E2E_TMP/big-frames")"
rss=$(tail -n 1 "$E2E_TMP/record-big.rss")
(( rss < RECORD_MEMORY_LIMIT_KB )) || e2e_fail "--record at 8192x8192 took $rss kB, more than $RECORD_MEMORY_LIMIT_KB"
rm -rf "$E2E_TMP/big-frames"
e2e_log "--record at 8192x8192: 4 frames, peak resident size $rss kB"

e2e_start_desktop
e2e_start_app demo env -u XDG_CONFIG_HOME HOME="$home" "$DEMO" --size "$SIZE" --view "$VIEW"
demo_pid=$E2E_PID
e2e_wait_window "$demo_pid" "$WINDOW_SECONDS"
window=$E2E_WINDOW
read -r _ _ width height <<<"$(e2e_client_geometry "$window")"
[[ "$width x $height" == "320 x 240" ]] || e2e_fail "--size $SIZE gave a client area of $width x $height"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"

# Ctrl+Shift+S: four times the window each way, in the home folder.
e2e_key "$window" ctrl+shift+s
snapshot_written() { compgen -G "$home/ostrel-demo-*.png" >/dev/null; }
e2e_wait_until "$CHANGE_SECONDS" "a snapshot in the home folder" snapshot_written
snapshots=("$home"/ostrel-demo-*.png)
(( ${#snapshots[@]} == 1 )) || e2e_fail "Ctrl+Shift+S wrote ${#snapshots[@]} files: ${snapshots[*]}"
[[ $(e2e_image_size "${snapshots[0]}") == "1280 960" ]] ||
  e2e_fail "Ctrl+Shift+S wrote a picture of $(e2e_image_size "${snapshots[0]}")"
notice_shown() { [[ $(e2e_read_title "$window") == "Zdjęcie zapisane: ${snapshots[0]}" ]]; }
e2e_wait_until "$CHANGE_SECONDS" "the caption to name the snapshot" notice_shown
e2e_log "Ctrl+Shift+S: ${snapshots[0]##*/}, 1280x960"

# A spin: a left drag released while moving.
e2e_drag "$window" 1 60 120 200 130
e2e_key "$window" ctrl+r
recording_counts() {
  local title
  title=$(e2e_read_title "$window")
  [[ $title =~ ^Nagrywanie:\ ([0-9]+)\ klat ]] && (( BASH_REMATCH[1] >= RECORDED_AT_LEAST ))
}
e2e_wait_until "$CHANGE_SECONDS" "the caption to count $RECORDED_AT_LEAST frames recorded" recording_counts
e2e_key "$window" ctrl+r
recording_saved() { [[ $(e2e_read_title "$window") =~ ^Nagranie\ zapisane:\ ([0-9]+)\ klat[a-z]*\ w\ (.*)$ ]]; }
e2e_wait_until "$CHANGE_SECONDS" "the caption to say where the frames are" recording_saved
count=${BASH_REMATCH[1]}
folder=${BASH_REMATCH[2]}
[[ ${folder%/*} == "$home" && ${folder##*/} =~ ^ostrel-demo-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}$ ]] ||
  e2e_fail "the recording went to $folder"
files=$(find "$folder" -type f | wc -l)
(( files == count )) || e2e_fail "the caption counted $count frames, the folder holds $files files"
last=$(printf '%06d.png' "$count")
[[ -f $folder/000001.png && -f $folder/$last ]] || e2e_fail "the frames are not 000001.png to $last"
e2e_log "Ctrl+R, a spin, Ctrl+R: $count frames in ${folder##*/}"

# Ctrl+S holds the scene without the key help shown over it. Home stops
# the spin.
e2e_key "$window" Home
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
still=$E2E_SHOT
pictures_before=$(compgen -G "$home/ostrel-demo-*.png" | sort)
take_picture() {
  e2e_key "$window" ctrl+s
  new_picture() { [[ -n $(comm -13 <(echo "$pictures_before") <(compgen -G "$home/ostrel-demo-*.png" | sort)) ]]; }
  e2e_wait_until "$CHANGE_SECONDS" "Ctrl+S to write a picture" new_picture
  E2E_PICTURE=$(comm -13 <(echo "$pictures_before") <(compgen -G "$home/ostrel-demo-*.png" | sort))
  pictures_before=$(compgen -G "$home/ostrel-demo-*.png" | sort)
}
take_picture
plain=$E2E_PICTURE
e2e_key "$window" question
e2e_wait_picture_change "$window" "$still" "$CHANGE_SECONDS"
take_picture
! e2e_images_differ "$plain" "$E2E_PICTURE" || e2e_fail "Ctrl+S with the key help shown wrote another picture"
e2e_key "$window" question
e2e_log "Ctrl+S with the key help shown: the same picture as without"

e2e_key "$window" Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS"
e2e_log "pass"
