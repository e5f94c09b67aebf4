#!/usr/bin/env bash
# The mix: every sound cue's loudness (RMS of its first 250 ms, from sox stats) lies in its kind's
# range: shots and blasts loudest, voices just under them, impacts below, the interface quietest;
# no clip reaches full scale. Every clip must belong to a kind.
source "$(dirname "$0")/common.bash"
command -v sox >/dev/null 2>&1 || fail "sox is needed (scripts/deps.sh installs it)"
SOUNDS="$HERE/../../content/assets/sounds"

kind_of() {
  case "$1" in
    pistol|shotgun|smg|m4|grenadeLuncher|mp50|arrow|arrow1|arrow2) echo shot ;;
    barrelExplosion|hitGrenade|hitBarrel|xCollision|glass) echo blast ;;
    dominating|crazy|rampage|headShot|d[0-9]|d1[0-3]) echo voice ;;
    ding|ding2|powerUp) echo interface ;;
    hit[0-5]|hitFence|fence|gunCollision|arrowHit|arrowHitFence|shotgunReload|grenadeLuncherReload) echo impact ;;
    *) echo unknown ;;
  esac
}
# kind: lowest highest (dBFS)
declare -A LO=([shot]=-18 [blast]=-18 [voice]=-20 [impact]=-26.5 [interface]=-29.5)
declare -A HI=([shot]=-14 [blast]=-14 [voice]=-16 [impact]=-21.5 [interface]=-24.5)

n=0
for f in "$SOUNDS"/*.wav; do
  cue="$(basename "$f" .wav)"
  kind="$(kind_of "$cue")"
  [ "$kind" != unknown ] || fail "$cue.wav belongs to no kind of cue"
  stats="$(sox "$f" -n trim 0 0.25 stats 2>&1)"
  rms="$(awk '/^RMS lev dB/{print $4}' <<<"$stats")"
  peak="$(sox "$f" -n stats 2>&1 | awk '/^Pk lev dB/{print $4}')"
  awk -v r="$rms" -v lo="${LO[$kind]}" -v hi="${HI[$kind]}" 'BEGIN{exit !(r >= lo && r <= hi)}' ||
    fail "$cue ($kind) is at $rms dBFS, outside ${LO[$kind]} .. ${HI[$kind]}"
  awk -v p="$peak" 'BEGIN{exit !(p < -0.1)}' || fail "$cue peaks at $peak dBFS"
  n=$((n + 1))
done
[ "$n" -ge 48 ] || fail "only $n clips in $SOUNDS"
echo "ok: $n clips in their kinds' loudness ranges"
