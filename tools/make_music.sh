#!/usr/bin/env bash
# Builds the background music loop with sox: 16 s at 120 beats a minute, four chords
# (C, G, Am, F, one bar each, played twice) of a soft pad, a plucked arpeggio, a bass line,
# a kick on the beats and a light hat on the off-beats. Every layer is exactly 16 s long and no
# note rings past the end, so the loop joins without a click.
#
#   tools/make_music.sh [OUTFILE]     (default: content/assets/music/music.wav)
#
# Output: 22.05 kHz mono 16-bit WAV, peak -6 dBFS. Deterministic (sox -R).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/content/assets/music/music.wav}"
command -v sox >/dev/null 2>&1 || { echo "missing tool: sox" >&2; exit 1; }
mkdir -p "$(dirname "$OUT")"
T="$(mktemp -d "${TMPDIR:-/tmp}/trubelix-music.XXXXXX")"
trap 'rm -rf "$T"' EXIT
export LC_ALL=C
SR=22050
SOX=(sox -R -V1)
FMT=(-r "$SR" -c 1 -e floating-point -b 32)
BEAT=0.5          # seconds
BAR=2             # four beats
LOOP=16           # eight bars

# Chord tones per bar (pad and arpeggio) and the bass root.
CHORDS=("C4 E4 G4" "B3 D4 G4" "C4 E4 A4" "C4 F4 A4")
ARPS=("C4 E4 G4 C5 G4 E4 G4 E4" "B3 D4 G4 B4 G4 D4 G4 D4" "A3 C4 E4 A4 E4 C4 E4 C4" "F3 A3 C4 F4 C4 A3 C4 A3")
BASS=(C2 G1 A1 F1)

# note FILE SECONDS SYNTH-ARGS... : one note, faded so it ends silent
note() { local f=$1 d=$2; shift 2; "${SOX[@]}" -n "${FMT[@]}" "$f" synth "$d" "$@" fade q 0.005 "$d" 0.04; }

# Pad: each bar one chord of three soft triangle voices, slow attack and release.
pads=()
for rep in 0 1; do
  for i in 0 1 2 3; do
    f="$T/pad_${rep}_$i.wav"
    read -r a b c <<<"${CHORDS[$i]}"
    "${SOX[@]}" -n "${FMT[@]}" "$f" synth "$BAR" triangle "$a" triangle "$b" triangle "$c" \
      remix - fade q 0.3 "$BAR" 0.5 lowpass 1800 gain -n -3
    pads+=("$f")
  done
done
"${SOX[@]}" "${pads[@]}" "${FMT[@]}" "$T/pad.wav"

# Arpeggio: eighth notes, plucked.
arps=()
n=0
for rep in 0 1; do
  for i in 0 1 2 3; do
    for tone in ${ARPS[$i]}; do
      f="$T/arp_$n.wav"; n=$((n + 1))
      note "$f" 0.25 pluck "$tone"
      arps+=("$f")
    done
  done
done
"${SOX[@]}" "${arps[@]}" "${FMT[@]}" "$T/arp.wav" gain -n -3

# Bass: the root on every beat, short and round.
bass=()
n=0
for rep in 0 1; do
  for i in 0 1 2 3; do
    for beat in 1 2 3 4; do
      f="$T/bass_$n.wav"; n=$((n + 1))
      note "$f" "$BEAT" square "${BASS[$i]}" lowpass 400 fade q 0.005 "$BEAT" 0.2
      bass+=("$f")
    done
  done
done
"${SOX[@]}" "${bass[@]}" "${FMT[@]}" "$T/bass.wav" gain -n -3

# Kick on the beats, hat on the off-beats.
"${SOX[@]}" -n "${FMT[@]}" "$T/kick1.wav" synth 0.18 sine 120:45 fade q 0.002 0.18 0.12 gain -n -3
"${SOX[@]}" "$T/kick1.wav" "${FMT[@]}" "$T/kickbeat.wav" pad 0 "$(awk -v b=$BEAT 'BEGIN{print b-0.18}')"
"${SOX[@]}" -n "${FMT[@]}" "$T/hat1.wav" synth 0.05 whitenoise highpass 7000 fade q 0.001 0.05 0.04 gain -n -3
"${SOX[@]}" "$T/hat1.wav" "${FMT[@]}" "$T/hatbeat.wav" pad 0.25 "$(awk -v b=$BEAT 'BEGIN{print b-0.3}')"
beats=$(awk -v l=$LOOP -v b=$BEAT 'BEGIN{print int(l/b)}')
"${SOX[@]}" "$T/kickbeat.wav" "${FMT[@]}" "$T/kick.wav" repeat $((beats - 1))
"${SOX[@]}" "$T/hatbeat.wav" "${FMT[@]}" "$T/hat.wav" repeat $((beats - 1))

# Every layer exactly one loop long, then the mix.
for l in pad arp bass kick hat; do
  "${SOX[@]}" "$T/$l.wav" "${FMT[@]}" "$T/$l.fit.wav" pad 0 1 trim 0 "$LOOP"
done
"${SOX[@]}" -m -v 0.35 "$T/pad.fit.wav" -v 0.45 "$T/arp.fit.wav" -v 0.5 "$T/bass.fit.wav" \
  -v 0.45 "$T/kick.fit.wav" -v 0.12 "$T/hat.fit.wav" "${FMT[@]}" "$T/mix.wav"
"${SOX[@]}" "$T/mix.wav" -r "$SR" -c 1 -e signed-integer -b 16 "$OUT" gain -n -6 trim 0 "$LOOP"
echo "music: $OUT ($(soxi -D "$OUT") s)"
