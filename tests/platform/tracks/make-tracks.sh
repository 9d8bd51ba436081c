#!/usr/bin/env bash
# Makes the audio tracks the length tests read, with real encoders (sox, lame,
# ffmpeg). Run once; the files are kept beside this script, so the tests need none
# of these tools. Low sample rates and short durations keep them small. The true
# lengths in TrackFixtures.h were counted by decoding each file with ffmpeg
# (ffmpeg -i FILE -f s16le - | wc -c, halved for 16-bit mono).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A loud burst then a quiet tone, 1.5 s at 8 kHz: the bitrate of VBR varies a lot.
sox -n -r 8000 -c 1 -b 16 "$tmp/burst.wav" synth 0.4 whitenoise vol 0.8 : synth 1.1 sine 440 vol 0.05
# VBR without the header frame that counts the frames (-t): 23 frames, 13248 samples.
lame --quiet -V9 -t "$tmp/burst.wav" vbr-without-header.mp3
# The same with its header frame: 1.5 s once the encoder's delay and padding are dropped.
lame --quiet -V9 "$tmp/burst.wav" vbr-with-header.mp3

# CBR with its header frame (3.2 s), cut in half as an interrupted copy leaves it:
# 23 of 47 frames remain, 12143 samples after the encoder's delay.
sox -n -r 8000 -c 1 -b 16 "$tmp/tone.wav" synth 3.2 sine 300 vol 0.3
lame --quiet -b 32 "$tmp/tone.wav" "$tmp/cbr.mp3"
head -c $(($(stat -c %s "$tmp/cbr.mp3") / 2)) "$tmp/cbr.mp3" >cbr-cut-in-half.mp3

# 32-bit float in a WAVE_FORMAT_EXTENSIBLE header: 3500 samples at 2 kHz, 1.75 s.
sox -n -r 2000 -c 1 -e floating-point -b 32 "$tmp/float.wav" synth 1.75 sine 300 vol 0.3
ffmpeg -v error -y -i "$tmp/float.wav" -c:a pcm_f32le float-extensible.wav

# A recording stopped early: the data chunk claims 6 s, 1.5 s (6000 samples at 4 kHz) are there.
sox -n -r 4000 -c 1 -b 16 "$tmp/six.wav" synth 6 sine 300 vol 0.3
head -c $((44 + 6000 * 2)) "$tmp/six.wav" >data-chunk-oversize.wav
# Written to a pipe: the sizes are 0xFFFFFFFF; 6000 samples at 4 kHz, 1.5 s.
sox -n -r 4000 -c 1 -b 16 "$tmp/short.wav" synth 1.5 sine 300 vol 0.3
ffmpeg -v error -i "$tmp/short.wav" -f wav - | cat >streamed.wav

# 119,999 samples at 2 kHz: 59.9995 s, silence, undithered so that it packs small.
sox -D -r 2000 -n -c 1 -b 8 just-under-a-minute.wav synth 119999s sine 200 vol 0

# The summary's count: a big-endian 32-bit number 8 bytes after its "Xing" tag.
forge_count() {  # forge_count SOURCE TARGET FRAMES (FRAMES as four \ooo octal escapes)
  local at
  at=$(grep -obUa Xing "$1" | head -n 1 | cut -d: -f1)
  cp "$1" "$2"
  printf "$3" | dd of="$2" bs=1 seek=$((at + 8)) conv=notrunc status=none
}
# A forged summary: the VBR track above with its header frame claiming 4,294,967,295
# frames (the most the field holds) in its 3,024 bytes. Its audio is still 1.5 s.
forge_count vbr-with-header.mp3 forged-frame-count.mp3 '\377\377\377\377'

# Summaries that count fewer frames than follow them, made from the tracks above
# (this part needs none of the encoders). Tracks joined as `cat` joins them: the
# first one's summary names only its own frames. 1.5 s + 1.656 s, and three times
# 1.5 s, each later track's summary frame, delay and padding playing as silence.
cat vbr-with-header.mp3 vbr-without-header.mp3 >joined-two-tracks.mp3
cat vbr-with-header.mp3 vbr-with-header.mp3 vbr-with-header.mp3 >joined-three-tracks.mp3
# Forged down to 1: far fewer frames than its 3,024 bytes hold.
forge_count vbr-with-header.mp3 frame-count-one.mp3 '\000\000\000\001'
# The most frames 3,024 bytes can hold (42 of the smallest, 72 bytes at 8 kHz): still
# believed, so it shows 42 frames; and one more (43): counted, 1.5 s.
forge_count vbr-with-header.mp3 frame-count-at-bound.mp3 '\000\000\000\052'
forge_count vbr-with-header.mp3 frame-count-above-bound.mp3 '\000\000\000\053'
