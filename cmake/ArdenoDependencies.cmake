# Every outside library as one imported target, so folders link by name and nobody
# repeats find logic. Each is looked for only when the option of the part that needs
# it is on (the codecs' own always); all come from the Debian packages listed in
# cmake/dependencies.txt, which also tells a missing one's message which group of
# `make deps` brings it.

include(${CMAKE_CURRENT_LIST_DIR}/ArdenoDependencyList.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARDENO_DEPENDENCY_LIST})

# ardeno_find_package(<target> <option> <find_package arguments...>)
macro(ardeno_find_package target option)
  find_package(${ARGN} QUIET)
  if(NOT TARGET ${target})
    ardeno_missing(${target} ${option})
  endif()
endmacro()

# ardeno_pkg_config(<target> <option> <prefix> <modules...>): <target> as an alias of
# the pkg-config modules' imported target (its variables under <prefix>_).
macro(ardeno_pkg_config target option prefix)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
  if(NOT ${prefix}_FOUND)
    ardeno_missing(${target} ${option})
  endif()
  add_library(${target} ALIAS PkgConfig::${prefix})
endmacro()

# ardeno_find_file(<variable> <option> <path>): a packaged file the build uses by path.
macro(ardeno_find_file variable option path)
  set(${variable} ${path})
  if(NOT EXISTS ${${variable}})
    ardeno_missing(${variable} ${option})
  endif()
endmacro()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  ardeno_missing(PkgConfig -)
endif()
find_package(Threads REQUIRED)

# ---- The texture codec and the volumetric codec (always built) ----
ardeno_find_package(meshoptimizer::meshoptimizer - meshoptimizer CONFIG)
ardeno_find_package(astcenc::astcenc - astcenc CONFIG)
ardeno_find_package(tinyobjloader::tinyobjloader - tinyobjloader CONFIG)
ardeno_find_package(PNG::PNG - PNG)
ardeno_find_package(CURL::libcurl - CURL)
ardeno_pkg_config(deps::zstd - ZSTD libzstd)
ardeno_pkg_config(deps::lz4 - LZ4 liblz4)

# Debian's libsquish.pc names a non-existent include folder; find it by hand.
find_path(SQUISH_INCLUDE_DIR squish.h)
find_library(SQUISH_LIBRARY squish)
if(NOT SQUISH_INCLUDE_DIR OR NOT SQUISH_LIBRARY)
  ardeno_missing(deps::squish -)
endif()
add_library(deps_squish INTERFACE)
target_include_directories(deps_squish SYSTEM INTERFACE ${SQUISH_INCLUDE_DIR})
target_link_libraries(deps_squish INTERFACE ${SQUISH_LIBRARY})
add_library(deps::squish ALIAS deps_squish)

# android-libetc1 ships neither a pkg-config file nor a CMake package.
find_path(ETC1_INCLUDE_DIR etc1.h PATHS /usr/include/android/ETC1)
find_library(ETC1_LIBRARY ETC1 PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android)
if(NOT ETC1_INCLUDE_DIR OR NOT ETC1_LIBRARY)
  ardeno_missing(deps::etc1 -)
endif()
add_library(deps_etc1 INTERFACE)
target_include_directories(deps_etc1 SYSTEM INTERFACE ${ETC1_INCLUDE_DIR})
target_link_libraries(deps_etc1 INTERFACE ${ETC1_LIBRARY})
get_filename_component(ETC1_LIBRARY_DIR ${ETC1_LIBRARY} DIRECTORY)
target_link_options(deps_etc1 INTERFACE "-Wl,-rpath,${ETC1_LIBRARY_DIR}")
add_library(deps::etc1 ALIAS deps_etc1)

# The codec library decodes and converts pictures only: without the container library
# (and the network, module and subtitle libraries it loads) in its process.
ardeno_pkg_config(deps::ffmpeg_codec - FFMPEG_CODEC libavcodec libswscale libavutil)
# The zyd tool's import: model files through assimp, JPEG pictures through libjpeg-turbo,
# video files through FFmpeg's container library as well.
ardeno_pkg_config(deps::assimp - ASSIMP assimp)
ardeno_pkg_config(deps::turbojpeg - TURBOJPEG libturbojpeg)
ardeno_pkg_config(deps::ffmpeg_files - FFMPEG_FILES libavformat libavcodec libswscale libavutil)

# ---- The engine and everything on it ----
if(ARDENO_ENGINE)
  ardeno_find_package(glm::glm ARDENO_ENGINE glm CONFIG)
  ardeno_find_package(nlohmann_json::nlohmann_json ARDENO_ENGINE nlohmann_json 3 CONFIG)
  # Debian's libzip CMake package names tools that are not installed; use pkg-config.
  ardeno_pkg_config(deps::zip ARDENO_ENGINE LIBZIP libzip)
  # The renderer: GL ES 3 entry points through libepoxy (which opens EGL and GLES at
  # run time), FreeType for text; sound files through libsndfile; video of a run
  # through the FFmpeg libraries.
  ardeno_pkg_config(deps::epoxy ARDENO_ENGINE EPOXY epoxy)
  ardeno_pkg_config(deps::freetype ARDENO_ENGINE FREETYPE freetype2)
  ardeno_pkg_config(deps::sndfile ARDENO_ENGINE SNDFILE sndfile)
  # Loudness (EBU R128: integrated, range, true peak) of the mix and of the assets.
  ardeno_pkg_config(deps::ebur128 ARDENO_ENGINE EBUR128 libebur128)
  ardeno_pkg_config(deps::ffmpeg ARDENO_ENGINE FFMPEG libavformat libavcodec libswscale libswresample libavutil)
  # The packaged font the renderer draws text with.
  ardeno_find_file(ARDENO_FONT_FILE ARDENO_ENGINE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
endif()

# OpenCV for the image recogniser (platform/ar/vision) only: the modules it uses,
# gathered in one target so nothing else links OpenCV by accident.
if(ARDENO_VISION)
  find_package(OpenCV 4 QUIET COMPONENTS core imgproc features2d calib3d video videoio flann)
  if(NOT OpenCV_FOUND)
    ardeno_missing(deps::opencv ARDENO_VISION)
  endif()
  add_library(deps_opencv INTERFACE)
  target_link_libraries(deps_opencv INTERFACE
    opencv_core opencv_imgproc opencv_features2d opencv_calib3d opencv_video opencv_videoio opencv_flann)
  add_library(deps::opencv ALIAS deps_opencv)
endif()

# The desktop window (app/window): SDL2 for the window, its GL ES context, input
# and the sound device; SDL2_ttf for the help overlay's text; ALSA (under SDL's sound)
# for its error handler, so its complaints go to the run's log.
if(ARDENO_WINDOW)
  ardeno_pkg_config(deps::sdl2 ARDENO_WINDOW SDL2 sdl2 SDL2_ttf)
  ardeno_pkg_config(deps::alsa ARDENO_WINDOW ALSA alsa)
endif()

# The runner and the orchestra's assets (app/, scenes/generators/): its command line,
# the notes rendered from a sound font with FluidSynth, the cards drawn with Cairo, the
# performers and the fairy posed from a game's player models (libzip reads their archive).
if(ARDENO_RUNNER)
  ardeno_find_package(CLI11::CLI11 ARDENO_WINDOW CLI11 CONFIG)
  ardeno_pkg_config(deps::fluidsynth ARDENO_WINDOW FLUIDSYNTH fluidsynth)
  ardeno_pkg_config(deps::cairo ARDENO_WINDOW CAIRO cairo)
  ardeno_pkg_config(deps::fontconfig ARDENO_WINDOW FONTCONFIG fontconfig)
  ardeno_find_file(ARDENO_SOUND_FONT ARDENO_WINDOW /usr/share/sounds/sf2/FluidR3_GM.sf2)
  ardeno_find_file(ARDENO_PLAYER_MODELS ARDENO_WINDOW /usr/share/games/openarena/baseoa/pak2-players.pk3)
endif()

if(ARDENO_TESTS)
  find_package(GTest QUIET)
  foreach(target GTest::gtest GTest::gtest_main GTest::gmock)
    if(NOT TARGET ${target})
      ardeno_missing(${target} ARDENO_TESTS)
    endif()
  endforeach()
  # The window tests run on their own Xvfb server and press keys and buttons through
  # the XTEST extension.
  if(ARDENO_WINDOW)
    ardeno_pkg_config(deps::xtest ARDENO_WINDOW XTEST x11 xtst)
    find_program(ARDENO_XVFB Xvfb)
    if(NOT ARDENO_XVFB)
      ardeno_missing(ARDENO_XVFB ARDENO_WINDOW)
    endif()
  endif()
endif()

# cpp-httplib serves loopback HTTP servers for the codec's HTTP reader, in its tests
# and its benchmarks.
if(ARDENO_TESTS OR ARDENO_BENCH)
  ardeno_pkg_config(deps::httplib ARDENO_TESTS HTTPLIB cpp-httplib)
  # nginx, as a real server in front of the HTTP reader; its tests skip without it.
  find_program(ARDENO_NGINX nginx PATHS /usr/sbin)
  if(NOT ARDENO_NGINX)
    set(ARDENO_NGINX "")
  endif()
endif()

# Benchmark-only dependencies: Google Benchmark, and Draco as the reference the
# codec's decode speed is measured against.
if(ARDENO_BENCH)
  ardeno_find_package(benchmark::benchmark ARDENO_BENCH benchmark CONFIG)
  ardeno_find_package(draco::draco ARDENO_BENCH draco CONFIG)
endif()
