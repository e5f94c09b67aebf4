#!/usr/bin/env bash
# Builds every sound cue of the game from scratch with sox and espeak-ng.
#
#   tools/make_sounds.sh [OUTDIR]      (default: content/assets/sounds)
#
# Output: 44.1 kHz, mono, 16-bit PCM WAV, one file per cue, peak-normalised
# to -3 dBFS.  The build is deterministic: sox always runs with -R (repeatable
# random generator, so noise and dither are identical every run) and
# espeak-ng has no random element.  Re-running overwrites the same files.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/content/assets/sounds}"
SR=44100

for tool in sox espeak-ng; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing tool: $tool" >&2; exit 1; }
done

mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
T="$(mktemp -d "${TMPDIR:-/tmp}/trubelix-sounds.XXXXXX")"
trap 'rm -rf "$T"' EXIT

export LC_ALL=C
SOX=(sox -R -V${SOX_VERBOSITY:-1})
FLT=(-r "$SR" -c 1 -e floating-point -b 32)   # working format, never clips

# ---------------------------------------------------------------------------
# building blocks (all intermediate files live in $T as float WAV)
# ---------------------------------------------------------------------------

# Every layer is left peak-normalised to -3 dBFS, so the volumes given to
# mix are relative peak weights.  Each chain starts with headroom (synth
# writes at full scale) so no filter or drive stage clips along the way.

# gen NAME synth ... EFFECTS...   synthesise a layer from nothing
gen() { local n=$1; shift; "${SOX[@]}" -n "${FLT[@]}" "$T/$n.wav" "$@" gain -n -3; }

# fx IN OUT EFFECTS...  process a layer
fx() { local i=$1 o=$2; shift 2; "${SOX[@]}" "$T/$i.wav" "${FLT[@]}" "$T/$o.wav" gain -9 "$@" gain -n -3; }

# mix OUT LAYER VOL [LAYER VOL ...]   sum layers (shorter ones are padded)
mix() {
    local o=$1; shift
    local args=()
    while [ $# -gt 0 ]; do args+=(-v "$(awk -v v="$2" 'BEGIN{print v/4}')" "$T/$1.wav"); shift 2; done
    "${SOX[@]}" -m "${args[@]}" "${FLT[@]}" "$T/$o.wav" gain -n -3
}

# at LAYER SECONDS      delay a layer in place
at() { "${SOX[@]}" "$T/$1.wav" "${FLT[@]}" "$T/$1.tmp.wav" pad "$2"; mv "$T/$1.tmp.wav" "$T/$1.wav"; }

# finish LAYER CUE [FADEOUT] [EXTRA EFFECTS...]
#   applies the extra effects, trims leading/trailing silence (relative to the
#   peak), caps the length, fades the tail out, removes DC/rumble and
#   normalises the peak to -3 dBFS.
finish() {
    local n=$1 cue=$2 fo=${3:-0.03}; shift $(( $# < 3 ? $# : 3 ))
    "${SOX[@]}" "$T/$n.wav" "${FLT[@]}" "$T/$n.fin.wav" gain -9 "$@" highpass 25 gain -n -3 \
        silence 1 0.0005 -66d reverse silence 1 0.002 -60d reverse trim 0 1.45
    # very short ticks get a little trailing silence so every cue is >= 0.12 s
    local pad
    pad=$(awk -v d="$(sox --i -D "$T/$n.fin.wav")" 'BEGIN{print (d < 0.12 ? 0.12 - d : 0)}')
    "${SOX[@]}" "$T/$n.fin.wav" -r "$SR" -c 1 -e signed-integer -b 16 "$OUT/$cue.wav" \
        fade q 0.001 reverse fade h "$fo" reverse gain -n -3 pad 0 "$pad"
}

# decay LEN DB   prints a synth stage that multiplies the audio by an
#                exponential decay falling DB decibels over LEN seconds
#                plus a short half-sine fade so the layer ends at silence
decay() {
    awk -v l="$1" -v d="$2" 'BEGIN{
        printf "synth %s exp amod %.6f 0 0 0 %.3f fade h 0.001 %s %.4f", l, 1/l, d/2, l, l*0.25 }'
}

# The layer makers below decay by $DB decibels over their length (default
# 50); set DB=... in front of a call for a longer or shorter ring.

# partial NAME FREQ LEN [DELAY]   decaying sine partial
partial() {
    gen "$1" synth "$3" sine "$2" gain -6 fade h 0.0015 $(decay "$3" "${DB:-50}")
    [ -z "${4:-}" ] || at "$1" "$4"
}

# burst NAME LEN COLOUR EFFECTS...   decaying noise burst
burst() { local n=$1 len=$2 col=$3; shift 3; gen "$n" synth "$len" "$col" gain -12 "$@" $(decay "$len" "${DB:-50}"); }

# sweep NAME LEN WAVE F1 F2 [EFFECTS...]   decaying pitch drop / rise
sweep() {
    local n=$1 len=$2 w=$3 f1=$4 f2=$5; shift 5
    gen "$n" synth "$len" "$w" "$f1/$f2" gain -12 "$@" fade h 0.001 $(decay "$len" "${DB:-50}")
}

# ---------------------------------------------------------------------------
# shots
# ---------------------------------------------------------------------------

# pistol: sharp bright crack over a short punchy body and a small room tail
burst p_crack 0.12 whitenoise highpass 1800 overdrive 8
sweep p_body 0.09 sine 1100 160
sweep p_low  0.22 sine 170 55
burst p_tail 0.45 pinknoise lowpass 2200 reverb 40 60 40; at p_tail 0.01
mix pistol p_crack 1.0 p_body 0.7 p_low 0.8 p_tail 0.35
finish pistol pistol 0.08 compand 0.001,0.08 6:-30,-12,-6 -4 -30 0.001

# shotgun: wide noise blast, deep sub thump, long rumble
burst s_blast 0.9 whitenoise lowpass 3500 overdrive 12 20
sweep s_thump 0.55 sine 95 32
sweep s_mid 0.2 sawtooth 260 80 lowpass 900
burst s_rumble 1.3 brownnoise lowpass 500 reverb 60 50 80; at s_rumble 0.02
mix shotgun s_blast 0.8 s_thump 1.0 s_mid 0.4 s_rumble 0.6
finish shotgun shotgun 0.3 overdrive 4 compand 0.002,0.2 6:-30,-12,-6 -3 -30 0.002

# smg: tight high snap
burst m_snap 0.1 whitenoise bandpass 2800 1.2o overdrive 6
sweep m_body 0.05 sine 700 230
burst m_tail 0.2 pinknoise highpass 900 lowpass 5000
mix smg m_snap 1.0 m_body 0.6 m_tail 0.4
finish smg smg 0.04

# m4: snap with more low end and grit than the smg
burst r_snap 0.14 whitenoise lowpass 5000 highpass 700 overdrive 10
sweep r_body 0.16 sine 240 70
sweep r_mid 0.07 square 480 180 lowpass 1500
burst r_tail 0.3 pinknoise lowpass 1800 reverb 30 50 30
mix m4 r_snap 0.9 r_body 0.9 r_mid 0.3 r_tail 0.4
finish m4 m4 0.05 compand 0.001,0.06 6:-30,-12,-6 -3 -30 0.001

# grenadeLuncher: hollow tube "thoonk" (comb-filtered noise + low pitch drop)
burst g_air 0.35 pinknoise bandpass 520 1.5o echo 0.8 0.6 4.2 0.6 3.1 0.4
sweep g_tone 0.4 sine 210 70
sweep g_pop 0.06 triangle 900 300
mix grenadeLuncher g_air 1.6 g_tone 1.0 g_pop 0.4
finish grenadeLuncher grenadeLuncher 0.08

# mp50: two quick cracks, the second a touch lower
burst d_c1 0.09 whitenoise highpass 1500 overdrive 8
sweep d_b1 0.08 sine 950 180
burst d_c2 0.14 whitenoise highpass 1100 overdrive 8; at d_c2 0.085
sweep d_b2 0.1 sine 820 150; at d_b2 0.085
burst d_tail 0.4 pinknoise lowpass 2500 reverb 30 60 30
mix mp50 d_c1 1.0 d_b1 0.6 d_c2 0.9 d_b2 0.55 d_tail 0.3
finish mp50 mp50 0.06

# crossbows: release click, bowstring twang (plucked string with a quick
# pitch drop), string buzz and a bolt whoosh.  Three distinct variants.
crossbow() { # crossbow CUE NOTE DROPCENTS BUZZHZ WHOOSHHZ CLICKHZ
    local c=$1
    burst "${c}_click" 0.025 whitenoise bandpass "$6" 1o
    gen "${c}_str" synth 0.55 pluck "$2" 0 0 70 gain -12 bend 0.005,"$3",0.06 lowpass 3000 $(decay 0.55 ${DB:-50})
    gen "${c}_buzz" synth 0.3 sawtooth "$4" gain -12 synth 0.3 sine amod 38 lowpass 1600 $(decay 0.3 ${DB:-50})
    burst "${c}_whoosh" 0.3 pinknoise bandpass "$5" 1.5o fade h 0.08 0.3 0.2; at "${c}_whoosh" 0.02
    mix "$c" "${c}_click" 0.6 "${c}_str" 1.0 "${c}_buzz" 0.35 "${c}_whoosh" 0.45
    finish "$c" "$c" 0.08
}
crossbow arrow  A2  -700 110 1800 3200
crossbow arrow1 D3  -500 147 2600 4200
crossbow arrow2 F#2 -900  92 1300 2400

# ---------------------------------------------------------------------------
# reloads
# ---------------------------------------------------------------------------

# click NAME BANDHZ RINGHZ LEN   one mechanical click: noise tick + metal ring
click() {
    burst "$1_n" "$4" whitenoise bandpass "$2" 0.8o
    partial "$1_r" "$3" "$4"
    mix "$1" "$1_n" 1.0 "$1_r" 0.35
}

# shotgunReload: pump back (slide + clack), pump forward (sharper clack)
click sr_a 2200 3100 0.06
burst sr_slide 0.14 whitenoise bandpass 4500 1o fade h 0.05 0.14 0.06; at sr_slide 0.02
click sr_b 3200 4700 0.05; at sr_b 0.2
burst sr_thud 0.1 brownnoise lowpass 400; at sr_thud 0.2
mix shotgunReload sr_a 1.0 sr_slide 0.3 sr_b 1.0 sr_thud 0.6
finish shotgunReload shotgunReload 0.03

# grenadeLuncherReload: break open (heavy clunk), shell in, lock (snap)
click gr_a 900 1400 0.09
sweep gr_a_low 0.12 sine 140 70
click gr_b 1600 2300 0.05; at gr_b 0.22
burst gr_b_th 0.08 brownnoise lowpass 700; at gr_b_th 0.22
click gr_c 2600 3900 0.07; at gr_c 0.42
sweep gr_c_low 0.08 sine 220 110; at gr_c_low 0.42
mix grenadeLuncherReload gr_a 1.0 gr_a_low 0.6 gr_b 0.7 gr_b_th 0.5 gr_c 1.0 gr_c_low 0.4
finish grenadeLuncherReload grenadeLuncherReload 0.03

# ---------------------------------------------------------------------------
# gun contacts
# ---------------------------------------------------------------------------

# fence: struck wire mesh, inharmonic partials ringing out with a rattle
partial f_p1 523 1.1
partial f_p2 1247 0.8
partial f_p3 2011 0.6
partial f_p4 3170 0.4
partial f_p5 4513 0.25
burst f_hit 0.05 whitenoise highpass 2000
gen f_rat synth 0.5 whitenoise gain -12 bandpass 3500 1o synth 0.5 square amod 31 $(decay 0.5 ${DB:-50})
mix fence f_p1 0.5 f_p2 0.45 f_p3 0.35 f_p4 0.3 f_p5 0.25 f_hit 0.6 f_rat 0.25
finish fence fence 0.15 tremolo 7 25

# gunCollision: dull thud
sweep gc_th 0.28 sine 115 50
burst gc_n 0.15 brownnoise lowpass 450
burst gc_k 0.02 pinknoise lowpass 1500
mix gunCollision gc_th 1.0 gc_n 0.6 gc_k 0.3
finish gunCollision gunCollision 0.05

# ---------------------------------------------------------------------------
# block, barrel, glass
# ---------------------------------------------------------------------------

# xCollision: crunchy shatter then a bright rising major arpeggio that rings
burst x_crunch 0.3 whitenoise bandpass 1800 2o overdrive 15 synth 0.3 square amod 47 synth 0.3 square amod 31.7
sweep x_thump 0.2 sine 160 60
bell() { # bell NAME FREQ LEN DELAY   glassy bell tone (fundamental + overtones)
    partial "$1_a" "$2" "$3"
    partial "$1_b" "$(awk "BEGIN{print $2*2.76}")" "$(awk "BEGIN{print $3*0.5}")"
    partial "$1_c" "$(awk "BEGIN{print $2*5.40}")" "$(awk "BEGIN{print $3*0.25}")"
    mix "$1" "$1_a" 1.0 "$1_b" 0.35 "$1_c" 0.15
    [ -z "${4:-}" ] || at "$1" "$4"
}
bell x_n1 523.25 0.8 0.08
bell x_n2 659.26 0.8 0.17
bell x_n3 783.99 0.8 0.26
bell x_n4 1046.5 0.9 0.35
bell x_n5 1318.51 0.8 0.44
burst x_spark 0.5 whitenoise highpass 7000; at x_spark 0.35
mix x_mix x_crunch 0.8 x_thump 0.7 x_n1 0.35 x_n2 0.35 x_n3 0.35 x_n4 0.4 x_n5 0.35 x_spark 0.12
fx x_mix xCollision reverb 45 40 60
finish xCollision xCollision 0.25

# barrelExplosion: big burst, sub drop, crackling debris
burst b_blast 1.2 whitenoise lowpass 1400 overdrive 14 25
burst b_body 1.4 brownnoise lowpass 700
sweep b_sub 0.7 sine 70 28
gen b_deb synth 0.9 whitenoise gain -12 highpass 1500 synth 0.9 square amod 17 synth 0.9 square amod 23.3 synth 0.9 square amod 7.1 $(decay 0.9 ${DB:-50}); at b_deb 0.08
burst b_crk 0.06 whitenoise highpass 2500
mix b_mix b_blast 0.8 b_body 0.7 b_sub 1.0 b_deb 0.2 b_crk 0.5
fx b_mix barrelExplosion reverb 50 50 90
finish barrelExplosion barrelExplosion 0.3 compand 0.002,0.25 6:-30,-12,-6 -3 -30 0.002

# glass: bright crack followed by a scatter of falling shards
burst gl_crack 0.4 whitenoise highpass 3000
i=0
gl_layers=()
for spec in 3200:0.00:0.25 5150:0.02:0.18 4100:0.05:0.22 6900:0.08:0.14 \
            3700:0.13:0.20 5800:0.18:0.16 4600:0.24:0.18 7600:0.31:0.12 \
            3950:0.39:0.16 6300:0.48:0.12; do
    IFS=: read -r f d l <<<"$spec"
    partial "gl_s$i" "$f" "$l" "$d"
    gl_layers+=("gl_s$i" "$(awk "BEGIN{print 0.34 - 0.022*$i}")")
    i=$((i + 1))
done
mix glass gl_crack 0.9 "${gl_layers[@]}"
finish glass glass 0.12 reverb 20 30 20

# ---------------------------------------------------------------------------
# voices
# ---------------------------------------------------------------------------

# say CUE VOICE SPEED PITCH PITCHCENTS DRIVE TEXT
say() {
    local cue=$1 v=$2 s=$3 p=$4 pc=$5 od=$6 text=$7
    # Less robotic: a little slower with short word gaps,
    # then two voices a few cents apart (chorus) so the buzz of the formant synthesis blurs into
    # a fuller voice, warmth below 300 Hz, presence near 3 kHz, and gentle compression.
    espeak-ng -v "$v" -s "$((s - 10))" -p "$p" -a 90 -g 2 -w "$T/${cue}_raw.wav" "$text"
    "${SOX[@]}" "$T/${cue}_raw.wav" "${FLT[@]}" "$T/${cue}_v.wav" \
        gain -n -6 rate -v "$SR" silence 1 0.005 -45d reverse silence 1 0.005 -45d reverse \
        highpass 110 pitch "$pc" overdrive "$od" 10 gain -9 \
        chorus 0.7 0.8 28 0.35 0.3 2.2 -s 41 0.3 0.2 3.1 -t \
        bass +3 250 equalizer 3000 1.2q 3 lowpass 8500 \
        compand 0.005,0.12 6:-60,-60,-30,-18,-10,-8,0,-6 -4 -90 0.01 \
        fade q 0.004 reverse fade q 0.02 reverse \
        gain -n -6 pad 0 0.15 reverb 22 50 30 tempo -s 1.05
    finish "${cue}_v" "$cue" 0.06
}

# announcer calls: lower, heavier, a bit more drive
say dominating en-us+m3 165 30 -150 5 "Dominating!"
say crazy      en-us+m3 165 30 -150 5 "Crazy!"
say rampage    en-us+m3 160 30 -150 5 "Rampage!"
say headShot   en-us+m3 165 32 -150 5 "Head shot!"

# kill exclamations: several voice variants so they don't blur together
say d0  en-us+m1 175 45 -50  3 "Boom!"
say d1  en-us+m3 180 40 -50  3 "Got him!"
say d2  en-us+m4 175 38 -50  3 "Down!"
say d3  en-us+m1 180 45 -50  3 "Nice shot!"
say d4  en-us+m5 180 45 -50  3 "Gotcha!"
say d5  en-us+m3 175 42 -50  3 "Bullseye!"
say d6  en-us+m4 180 40 -50  3 "Take that!"
say d7  en-us+m1 170 38 -50  3 "Wasted!"
say d8  en-us+m5 175 40 -50  3 "Smashed!"
say d9  en-us+m3 180 45 -50  3 "Double tap!"
say d10 en-us+m4 175 48 -50  3 "Splat!"
say d11 en-us+m1 180 40 -50  3 "Knocked out!"
say d12 en-us+m5 160 35 -50  3 "Oof!"
say d13 en-us+m3 170 55 -50  3 "Yes!"

# ---------------------------------------------------------------------------
# interface
# ---------------------------------------------------------------------------

# ding: soft single bell
bell di 1318.51 0.9
finish di ding 0.2 lowpass 6000 reverb 30 60 40

# ding2: two-tone soft chime, lower and rounder
partial dj_a1 A5 0.6
partial dj_a2 "$(awk 'BEGIN{print 880*3.01}')" 0.25
partial dj_b1 D6 0.75 0.13
partial dj_b2 "$(awk 'BEGIN{print 1174.66*3.01}')" 0.3 0.13
mix dj dj_a1 1.0 dj_a2 0.2 dj_b1 1.0 dj_b2 0.2
finish dj ding2 0.2 lowpass 5000 reverb 35 60 40

# powerUp: quick rising arpeggio of square-ish tones (fundamental plus the
# 3rd and 5th harmonics, so nothing aliases) over a soft upward sweep
pu_layers=()
i=0
for f in 523.25 659.26 783.99 1046.50 1318.51 1567.98; do
    gen "pu_${i}a" synth 0.14 sine "$f" gain -12 $(decay 0.14 ${DB:-50})
    gen "pu_${i}b" synth 0.14 sine "$(awk "BEGIN{print $f*3}")" gain -12 $(decay 0.14 60)
    gen "pu_${i}c" synth 0.14 sine "$(awk "BEGIN{print $f*5}")" gain -12 $(decay 0.14 70)
    mix "pu_$i" "pu_${i}a" 1.0 "pu_${i}b" 0.3 "pu_${i}c" 0.15
    at "pu_$i" "$(awk "BEGIN{print $i*0.065}")"
    pu_layers+=("pu_$i" 0.5)
    i=$((i + 1))
done
gen pu_sw synth 0.5 sine 300/1800 gain -12 fade h 0.01 0.5 0.15
mix pu pu_sw 0.3 "${pu_layers[@]}"
finish pu powerUp 0.1 echo 0.8 0.6 60 0.3

# ---------------------------------------------------------------------------
# projectile impacts
# ---------------------------------------------------------------------------

# hit0: low thud
sweep h0_t 0.2 sine 140 55
burst h0_n 0.12 brownnoise lowpass 600
mix hit0 h0_t 1.0 h0_n 0.6
finish hit0 hit0 0.04

# hit1: wooden tick
burst h1_n 0.08 whitenoise bandpass 1800 0.5o
DB=35 partial h1_r 930 0.14
partial h1_s 1710 0.08
mix hit1 h1_n 1.0 h1_r 0.5 h1_s 0.25
finish hit1 hit1 0.03

# hit2: dirt puff
burst h2_n 0.26 brownnoise lowpass 1200
burst h2_g 0.15 whitenoise bandpass 3000 1o synth 0.15 square amod 60
sweep h2_t 0.1 sine 90 50
mix hit2 h2_n 1.0 h2_g 0.25 h2_t 0.6
finish hit2 hit2 0.05

# hit3: high tick
sweep h3_t 0.06 sine 3000 2000
burst h3_n 0.04 whitenoise highpass 4000
DB=40 partial h3_r 2480 0.12
mix hit3 h3_t 1.0 h3_n 0.6 h3_r 0.2
finish hit3 hit3 0.03

# hit4: concrete chip
burst h4_n 0.15 whitenoise bandpass 2500 1o overdrive 10
sweep h4_t 0.08 sine 320 140
burst h4_d 0.2 pinknoise highpass 2000 synth 0.2 square amod 45; at h4_d 0.03
mix hit4 h4_n 1.0 h4_t 0.6 h4_d 0.25
finish hit4 hit4 0.04

# hit5: meaty mid thud
sweep h5_t 0.18 sine 230 90
burst h5_n 0.14 pinknoise bandpass 800 1o
burst h5_s 0.05 whitenoise lowpass 3000
mix hit5 h5_t 1.0 h5_n 0.7 h5_s 0.3
finish hit5 hit5 0.04

# hitGrenade: shorter, punchier blast
burst hg_b 0.8 whitenoise lowpass 2200 overdrive 12
sweep hg_s 0.45 sine 85 35
burst hg_r 0.9 brownnoise lowpass 600
mix hg hg_b 0.8 hg_s 1.0 hg_r 0.6
fx hg hitGrenade reverb 40 50 60
finish hitGrenade hitGrenade 0.2 compand 0.002,0.2 6:-30,-12,-6 -3 -30 0.002

# hitFence: metal ping
partial hf_1 2200 0.5
partial hf_2 3357 0.35
partial hf_3 5110 0.2
burst hf_k 0.015 whitenoise highpass 3000
mix hitFence hf_1 0.6 hf_2 0.4 hf_3 0.3 hf_k 0.6
finish hitFence hitFence 0.1

# hitBarrel: hollow drum bong with a burst
partial hb_1 180 0.7
partial hb_2 412 0.45
partial hb_3 687 0.3
burst hb_b 0.6 whitenoise lowpass 1800 overdrive 10
sweep hb_s 0.3 sine 100 40
mix hitBarrel hb_1 0.6 hb_2 0.4 hb_3 0.25 hb_b 0.7 hb_s 0.8
finish hitBarrel hitBarrel 0.15

# arrowHit: thunk into wood/concrete with a short shaft wobble
sweep ah_t 0.14 sine 320 130
burst ah_n 0.1 pinknoise bandpass 700 1o
gen ah_w synth 0.3 sawtooth 190 gain -12 synth 0.3 sine amod 28 lowpass 1200 $(decay 0.3 ${DB:-50})
mix arrowHit ah_t 1.0 ah_n 0.8 ah_w 0.25
finish arrowHit arrowHit 0.06

# arrowHitFence: bolt clanking on metal, shaft buzz
partial ahf_1 1510 0.45
partial ahf_2 2930 0.3
partial ahf_3 4330 0.2
burst ahf_k 0.03 whitenoise bandpass 3500 1o
gen ahf_w synth 0.35 sawtooth 210 gain -12 synth 0.35 sine amod 33 lowpass 2000 $(decay 0.35 ${DB:-50})
mix arrowHitFence ahf_1 0.5 ahf_2 0.4 ahf_3 0.3 ahf_k 0.8 ahf_w 0.3
finish arrowHitFence arrowHitFence 0.08

# ---------------------------------------------------------------------------
# report and checks
# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# the mix: every cue brought to its kind's loudness
# ---------------------------------------------------------------------------

# Loudness is the RMS level of a cue's first 250 ms (its attack and body), in dBFS. Shots and
# blasts are the loudest, voices sit just under them (speech carries in its own band, so they
# stay clear over the shots), impacts and reloads well below, the interface quietest.
# tests/app/sound_levels.sh checks these same ranges (target ±2 dB).
kind_target() {
    case "$1" in
        pistol|shotgun|smg|m4|grenadeLuncher|mp50|arrow|arrow1|arrow2) echo -16 ;;   # shot
        barrelExplosion|hitGrenade|hitBarrel|xCollision|glass) echo -16 ;;           # blast
        dominating|crazy|rampage|headShot|d[0-9]|d1[0-3]) echo -18 ;;                # voice
        ding|ding2|powerUp) echo -27 ;;                                              # interface
        *) echo -24 ;;                                                               # impact
    esac
}

# level CUE   brings the cue to its target; a limiter keeps the peaks below full scale
level() {
    local f="$OUT/$1.wav" target rms
    target=$(kind_target "$1")
    rms=$(sox "$f" -n trim 0 0.25 stats 2>&1 | awk '/^RMS lev dB/{print $4}')
    "${SOX[@]}" "$f" "$T/level.wav" gain -l "$(awk -v t="$target" -v r="$rms" 'BEGIN{print t - r}')"
    # a limited transient can lose a little: one more pass lands it on the target
    rms=$(sox "$T/level.wav" -n trim 0 0.25 stats 2>&1 | awk '/^RMS lev dB/{print $4}')
    "${SOX[@]}" "$T/level.wav" -e signed-integer -b 16 "$f" gain -l "$(awk -v t="$target" -v r="$rms" 'BEGIN{print t - r}')"
}

CUES=(pistol shotgun smg m4 grenadeLuncher mp50 arrow arrow1 arrow2
      shotgunReload grenadeLuncherReload fence gunCollision
      xCollision barrelExplosion glass
      dominating crazy rampage headShot
      d0 d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13
      ding ding2 powerUp
      hit0 hit1 hit2 hit3 hit4 hit5 hitGrenade hitFence hitBarrel arrowHit arrowHitFence)

for c in "${CUES[@]}"; do [ -f "$OUT/$c.wav" ] && level "$c"; done

fail=0
total=0
printf '%-22s %9s %7s %8s %8s\n' file seconds peak rms_dB bytes
for c in "${CUES[@]}"; do
    f="$OUT/$c.wav"
    if [ ! -f "$f" ]; then echo "MISSING $c.wav" >&2; fail=1; continue; fi
    d=$(sox --i -D "$f")
    st=$(sox "$f" -n stat 2>&1)
    mx=$(awk '/^Maximum amplitude/{print $3}' <<<"$st")
    mn=$(awk '/^Minimum amplitude/{print $3}' <<<"$st")
    rms=$(awk '/^RMS     amplitude/{print $3}' <<<"$st")
    sz=$(stat -c %s "$f")
    total=$((total + sz))
    read -r pk rdb ok < <(awk -v a="$mx" -v b="$mn" -v r="$rms" -v d="$d" 'BEGIN{
        p = (a < 0 ? -a : a); q = (b < 0 ? -b : b); if (q > p) p = q
        ok = (p < 1.0 && d >= 0.1 && d <= 1.5) ? 1 : 0
        printf "%.3f %.1f %d\n", p, 20*log(r)/log(10), ok }')
    flag=""
    [ "$ok" = 1 ] || { flag="  <-- out of range"; fail=1; }
    printf '%-22s %9.3f %7s %8s %8s%s\n' "$c.wav" "$d" "$pk" "$rdb" "$sz" "$flag"
done
echo "total: ${#CUES[@]} files, $total bytes"
if [ "$fail" != 0 ]; then echo "sound check FAILED" >&2; exit 1; fi
echo "sound check OK (all peaks < 1.0, all lengths 0.1-1.5 s)"
