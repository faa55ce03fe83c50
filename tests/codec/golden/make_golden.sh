#!/usr/bin/env bash
# Regenerates the golden files from the zyd tool: run only when the format
# version changes (the old files must otherwise keep reading as they are). The
# good files of an earlier major version stay beside them under a _vN name
# (good_v1.zyd, good_quantised_v1.zyd) and must keep reading too.
# Usage: tests/codec/golden/make_golden.sh build/bin/zyd
set -euo pipefail
zyd="$(realpath "$1")"
cd "$(dirname "$0")"
# good.zyd stays a 2.0 file (16-bit indices, what the lossless profile wrote before 4.0);
# good_recent.zyd is today's lossless default, 4.0 with recent indices.
"$zyd" synth -o good.zyd --frames 3 --vertices 40 --texture-size 16 --encoding etc1 --narrow-indices
"$zyd" synth -o good_recent.zyd --frames 3 --vertices 40 --texture-size 16 --encoding etc1
"$zyd" synth -o good_quantised.zyd --frames 3 --vertices 40 --texture-size 16 --encoding dxt1 --profile quantised
python3 - <<'PY'
import struct
g = bytearray(open('good.zyd', 'rb').read())
def put(name, b): open(name, 'wb').write(bytes(b))
b = bytearray(g); b[1] = ord('X'); put('bad_magic.zyd', b)            # magic
b = bytearray(g); b[8] = 7; put('bad_version.zyd', b)                 # major version 7
b = bytearray(g); b[30] ^= 0x01; put('damaged_header.zyd', b)         # texture size, CRC now wrong
b = bytearray(g); b[96 + 4] ^= 0x01; put('damaged_index.zyd', b)      # frame 0's offset
off, size, crc = struct.unpack_from('<QII', g, 96 + 16)
b = bytearray(g); b[off + size // 2] ^= 0xFF; put('damaged_frame.zyd', b)  # inside frame 1
put('truncated.zyd', g[:2000])
PY
# Crafted headers: fields that pass the checksum but claim more than the file holds, or
# texture sides the format forbids. A reader opens the first ones without allocating for
# the claims (memory_test) and refuses the others naming the rule.
python3 - <<'PY'
import struct
def crc32c(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ (0x82F63B78 if crc & 1 else 0)
    return crc ^ 0xFFFFFFFF
def craft(source, name, **fields):
    b = bytearray(open(source, 'rb').read())
    offsets = {'encoding': 24, 'textureSize': 28, 'maxVertices': 32, 'maxTriangles': 36, 'maxRecordSize': 44}
    for field, value in fields.items():
        struct.pack_into('<I', b, offsets[field], value)
    struct.pack_into('<I', b, 92, crc32c(bytes(b[:92])))
    open(name, 'wb').write(bytes(b))
good_size = len(open('good.zyd', 'rb').read())
craft('good.zyd', 'crafted_max_vertices.zyd', maxVertices=1 << 21, maxTriangles=1 << 21)
craft('good_quantised.zyd', 'crafted_max_vertices_quantised.zyd', maxVertices=1 << 21, maxTriangles=1 << 21)
craft('good.zyd', 'crafted_texture_8192.zyd', textureSize=8192)
craft('good.zyd', 'crafted_max_record.zyd', maxRecordSize=good_size)
craft('good.zyd', 'crafted_all_maxima.zyd', maxVertices=1 << 21, maxTriangles=1 << 21, textureSize=8192,
      maxRecordSize=good_size)
craft('good_quantised.zyd', 'bad_side_dxt1_5.zyd', textureSize=5)
craft('good.zyd', 'bad_side_etc1_18.zyd', textureSize=18)
craft('good.zyd', 'bad_side_astc_2.zyd', encoding=8, textureSize=2)
craft('good.zyd', 'bad_side_pvrtc4_3.zyd', encoding=6, textureSize=3)
craft('good.zyd', 'bad_side_pvrtc2_24.zyd', encoding=4, textureSize=24)
PY
# Version 3, the stream profile: key frames and predicted frames (normals stored, and
# rebuilt at decode with a key frame every second frame; the texture stored as blocks, and
# as H.264 video delivered as DXT1), and crafted stream headers.
"$zyd" synth -o good_stream.zyd --frames 3 --vertices 40 --texture-size 16 --encoding dxt1 --profile stream \
  --texture blocks --no-parallelogram --no-walk
"$zyd" synth -o good_stream_rebuilt.zyd --frames 3 --vertices 40 --texture-size 16 --encoding etc1 \
  --profile stream --key-interval 2 --rebuild-normals --texture blocks --no-parallelogram --no-walk
"$zyd" synth -o good_stream_video.zyd --frames 3 --vertices 40 --texture-size 32 --encoding dxt1 \
  --profile stream --key-interval 2 --no-parallelogram --no-walk
# Version 4: the stream profile's key frames predicted across triangles (positions and UVs).
"$zyd" synth -o good_stream_parallelogram.zyd --frames 3 --vertices 40 --texture-size 16 --encoding etc1 \
  --profile stream --key-interval 2 --rebuild-normals --texture blocks --no-walk
# Version 5, the stream default: key frames' triangles as a walk over the surface.
"$zyd" synth -o good_stream_walk.zyd --frames 3 --vertices 40 --texture-size 16 --encoding etc1 \
  --profile stream --key-interval 2 --rebuild-normals --texture blocks
# Version 6: the texture video delivered as its planes (encoding 12).
"$zyd" synth -o good_stream_planar.zyd --frames 3 --vertices 40 --texture-size 32 --encoding yuv420 \
  --profile stream --key-interval 2
python3 - <<'PY'
import struct
def crc32c(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ (0x82F63B78 if crc & 1 else 0)
    return crc ^ 0xFFFFFFFF
def craft(source, name, fmt, offset, value):
    b = bytearray(open(source, 'rb').read())
    struct.pack_into(fmt, b, offset, value)
    struct.pack_into('<I', b, 92, crc32c(bytes(b[:92])))
    open(name, 'wb').write(bytes(b))
craft('good_stream.zyd', 'bad_key_interval_0.zyd', '<H', 80, 0)      # no key-frame interval
craft('good_stream.zyd', 'crafted_key_interval_1.zyd', '<H', 80, 1)  # frames 1 and 2 predicted where keys are due
craft('good_stream.zyd', 'bad_profile_v2_stream.zyd', '<H', 8, 2)    # the stream profile in a version 2 header
craft('good_quantised.zyd', 'bad_rgba32_quantised.zyd', '<I', 24, 32) # rgba32 outside the stream profile
craft('good_quantised.zyd', 'bad_yuv420_quantised.zyd', '<I', 24, 12) # planes outside the stream profile
craft('good_stream_planar.zyd', 'bad_planar_v5.zyd', '<H', 8, 5)     # planes in a version 5 header
craft('good_stream_planar.zyd', 'bad_side_yuv420_31.zyd', '<I', 28, 31)  # an odd side for half-size chroma
PY
