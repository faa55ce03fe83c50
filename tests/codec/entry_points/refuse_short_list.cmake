# Writes the codec's list of entry points without one of them (GotoFrame) and checks it
# against the header's declarations: the check must refuse it.
#   cmake -DROOT=<source tree> -DOUT=<scratch folder> -P refuse_short_list.cmake
file(READ ${ROOT}/codec/entry_points.h text)
string(REGEX REPLACE "[ ]*X\\(GotoFrame\\)[ ]*\\\\\n" "" shorter "${text}")
if(shorter STREQUAL text)
  message(FATAL_ERROR "GotoFrame is not in the list; this test no longer tests anything")
endif()
file(WRITE ${OUT}/missing_one.h "${shorter}")
include(${ROOT}/codec/entry_points.cmake)
zyd_entry_points(${OUT}/missing_one.h ${ROOT}/codec/bridge_codec_zyd.h names)
