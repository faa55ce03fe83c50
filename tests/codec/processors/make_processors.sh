#!/usr/bin/env bash
# Writes the sequences of this folder with the zyd tool of an x86-64 build, one in each
# profile and texture encoding, then the checksums of what they decode to, which the
# arm64 build's tests must decode the same (decoded_checksum_test.cpp). Run again only
# when what a file decodes to changes on purpose.
# Usage: tests/codec/processors/make_processors.sh build
set -euo pipefail
build="$(realpath "$1")"
zyd="$build/bin/zyd"
cd "$(dirname "$0")"
rm -f ./*.zyd
common=(--frames 4 --vertices 300 --texture-size 32)
# Lossless: recent indices (the default), the index codec, 16-bit indices.
"$zyd" synth -o lossless_etc1.zyd "${common[@]}" --encoding etc1
"$zyd" synth -o lossless_compact_dxt1.zyd "${common[@]}" --encoding dxt1 --compact-indices
"$zyd" synth -o lossless_narrow_pvrtc2.zyd "${common[@]}" --encoding pvrtc2 --narrow-indices
# Quantised: positions and UVs over each frame's box, octahedral normals.
"$zyd" synth -o quantised_astc.zyd "${common[@]}" --encoding astc8x8 --profile quantised
"$zyd" synth -o quantised_pvrtc4.zyd "${common[@]}" --encoding pvrtc4 --profile quantised
# Stream: the walk and the prediction across triangles (the default), normals stored or
# rebuilt at decode, the older key frames (--no-walk, --no-parallelogram), the texture as
# blocks or as H.264 video delivered as DXT1, ETC1, RGBA and planes.
stream=("${common[@]}" --frames 6 --profile stream --key-interval 3)
"$zyd" synth -o stream_walk_etc1.zyd "${stream[@]}" --encoding etc1 --texture blocks
"$zyd" synth -o stream_walk_rebuilt_dxt1.zyd "${stream[@]}" --encoding dxt1 --texture blocks --rebuild-normals
"$zyd" synth -o stream_parallelogram_etc1.zyd "${stream[@]}" --encoding etc1 --texture blocks --no-walk
"$zyd" synth -o stream_plain_rebuilt_etc1.zyd "${stream[@]}" --encoding etc1 --texture blocks --rebuild-normals \
  --no-walk --no-parallelogram
"$zyd" synth -o stream_video_dxt1.zyd "${stream[@]}" --encoding dxt1 --rebuild-normals
"$zyd" synth -o stream_video_etc1.zyd "${stream[@]}" --encoding etc1
"$zyd" synth -o stream_video_rgba32.zyd "${stream[@]}" --encoding rgba32 --compact-video
"$zyd" synth -o stream_video_yuv420.zyd "${stream[@]}" --encoding yuv420
ZYD_WRITE_DECODED_CHECKSUMS="$PWD/decoded_checksums.txt" \
  "$build/tests/codec/zyd_format_tests" --gtest_filter='DecodedChecksums.*' >/dev/null
echo "wrote $(ls ./*.zyd | wc -l) sequences and $(grep -vc '^#' decoded_checksums.txt) frames' checksums"
