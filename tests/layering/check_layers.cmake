# Checks that every #include "..." between our folders follows the layer order
# written in design.md. Run as: cmake -DROOT=<tree> -P check_layers.cmake
# Prints each include that runs the wrong way and fails when there is one.
#
# A file belongs to the most specific unit below whose folder holds it; a unit may
# include itself and the units listed for it. Tests, benchmarks and fuzz targets
# are outside the layers (they may include anything).

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: pass -DROOT=<source tree>")
endif()

# unit folder -> the units it may include besides itself
set(UNITS
  platform/atomic_file
  platform/texture/testing
  platform/texture
  platform/engine/math
  platform/engine/core
  platform/engine/reflect
  platform/engine/scene
  platform/engine/media
  platform/engine/audio
  platform/engine/anim
  platform/engine/physics
  platform/engine/ui
  platform/engine/services
  platform/engine/render
  platform/engine/capture
  platform/engine/testing
  platform/engine
  platform/fsm
  platform/ar
  codec/io
  codec/format
  codec/playback
  codec/tools
  codec/testing
  codec
  tracking
  playback/codec_bridge
  playback/testing
  playback
  game
  statemachine
  app/camera
  app/window
  app)

# The bottom of the engine, which every service above may use.
set(ENGINE_BASE platform/engine/math platform/engine/core platform/engine/reflect
  platform/engine/scene)
set(ENGINE_ALL ${ENGINE_BASE} platform/engine/media platform/engine/audio
  platform/engine/anim platform/engine/physics platform/engine/ui
  platform/engine/services platform/engine/render platform/engine)
# What a run records sits on the renderer and the sound mix, and nothing in the engine
# below it knows it.
set(PLATFORM ${ENGINE_ALL} platform/engine/capture platform/fsm platform/ar platform/texture
  platform/atomic_file)

set(ALLOW_platform/atomic_file "")
set(ALLOW_platform/texture "")
# Inside the engine: math at the bottom, then core, reflect and scene.
set(ALLOW_platform/engine/math "")
set(ALLOW_platform/engine/core platform/engine/math)
set(ALLOW_platform/engine/reflect platform/engine/math platform/engine/core)
set(ALLOW_platform/engine/scene platform/engine/math platform/engine/core platform/engine/reflect)
set(ALLOW_platform/engine/media ${ENGINE_BASE} platform/texture platform/atomic_file)
set(ALLOW_platform/engine/audio ${ENGINE_BASE})
set(ALLOW_platform/engine/anim ${ENGINE_BASE} platform/engine/media)
set(ALLOW_platform/engine/physics ${ENGINE_BASE} platform/engine/media)
set(ALLOW_platform/engine/ui ${ENGINE_BASE} platform/engine/media)
set(ALLOW_platform/engine/services ${ENGINE_BASE} platform/engine/media platform/engine/ui)
set(ALLOW_platform/engine/render ${ENGINE_ALL} platform/texture)
set(ALLOW_platform/engine/capture ${ENGINE_ALL} platform/atomic_file)
set(ALLOW_platform/engine/testing ${ENGINE_ALL} platform/engine/capture)
set(ALLOW_platform/engine ${ENGINE_ALL})
set(ALLOW_platform/fsm ${ENGINE_ALL})
set(ALLOW_platform/ar ${ENGINE_ALL})
# The codec knows nothing of the engine; inside it, io at the bottom.
set(ALLOW_codec/io "")
# The codec may use the shared texture codec (its real-time block encoders).
set(ALLOW_codec/format codec/io platform/texture)
set(ALLOW_codec/playback codec/io codec/format platform/texture)
set(ALLOW_codec/tools codec/io codec/format platform/texture platform/atomic_file)
set(ALLOW_codec codec/io codec/format codec/playback)
# Test fixtures sit beside what they test and may use all of it, never the other way.
set(ALLOW_platform/texture/testing platform/texture)
set(ALLOW_codec/testing codec/io codec/format codec/playback codec/tools codec platform/texture)
# The app never links the codec: only the bridge sees its C header, for types.
set(ALLOW_tracking ${PLATFORM})
set(ALLOW_playback/codec_bridge ${PLATFORM} codec)
set(ALLOW_playback ${PLATFORM} playback/codec_bridge)
# The player's test fixtures build on the engine's and script a stand-in of the codec
# library (its C header, as the bridge sees it).
set(ALLOW_playback/testing ${PLATFORM} platform/engine/testing playback playback/codec_bridge codec)
set(ALLOW_game ${PLATFORM} tracking playback playback/codec_bridge)
set(ALLOW_statemachine ${PLATFORM} tracking playback playback/codec_bridge game)
# The live camera and the desktop window are hosts of the engine: they know the
# platform layers only (the window may show the camera).
set(ALLOW_app/camera ${PLATFORM})
set(ALLOW_app/window ${PLATFORM} app/camera)
set(ALLOW_app ${PLATFORM} tracking playback playback/codec_bridge game statemachine app/camera app/window)

# The unit of a repository-relative path (longest matching folder), or "" if none.
function(unit_of path out)
  set(best "")
  string(LENGTH "${best}" bestlen)
  foreach(u IN LISTS UNITS)
    string(LENGTH "${u}" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    if(head STREQUAL u AND len GREATER bestlen)
      string(SUBSTRING "${path}" ${len} 1 sep)
      if(sep STREQUAL "/")
        set(best "${u}")
        set(bestlen ${len})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(violations 0)
set(checked 0)
foreach(u IN LISTS UNITS)
  if(NOT IS_DIRECTORY "${ROOT}/${u}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${u}/*.h" "${ROOT}/${u}/*.cpp")
  foreach(f IN LISTS files)
    unit_of("${f}" own)
    if(NOT own STREQUAL u)
      continue()  # belongs to a more specific unit, checked there
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${ROOT}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
      unit_of("${inc}" target)
      if(target STREQUAL "" OR target STREQUAL own)
        continue()
      endif()
      list(FIND ALLOW_${own} "${target}" at)
      if(at EQUAL -1)
        message("${f}: includes \"${inc}\" (${own} -> ${target} runs against the layer order)")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "check_layers: no source files under ${ROOT}")
endif()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layer order (see design.md)")
endif()
message(STATUS "layers: ${checked} files, every include in order")
