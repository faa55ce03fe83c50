# Every outside library as one imported target, so folders link by name and
# nobody repeats find logic. All come from Debian packages (see `make deps`).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(meshoptimizer CONFIG REQUIRED)
find_package(astcenc CONFIG REQUIRED)
find_package(tinyobjloader CONFIG REQUIRED)
find_package(PNG REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
# Debian's libzip CMake package names tools that are not installed; use pkg-config.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

# Debian's libsquish.pc names a non-existent include folder; find it by hand.
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)
add_library(deps_squish INTERFACE)
target_include_directories(deps_squish SYSTEM INTERFACE ${SQUISH_INCLUDE_DIR})
target_link_libraries(deps_squish INTERFACE ${SQUISH_LIBRARY})
add_library(deps::squish ALIAS deps_squish)

# android-libetc1 ships neither a pkg-config file nor a CMake package.
find_path(ETC1_INCLUDE_DIR etc1.h PATHS /usr/include/android/ETC1 REQUIRED)
find_library(ETC1_LIBRARY ETC1 PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android REQUIRED)
add_library(deps_etc1 INTERFACE)
target_include_directories(deps_etc1 SYSTEM INTERFACE ${ETC1_INCLUDE_DIR})
target_link_libraries(deps_etc1 INTERFACE ${ETC1_LIBRARY})
get_filename_component(ETC1_LIBRARY_DIR ${ETC1_LIBRARY} DIRECTORY)
target_link_options(deps_etc1 INTERFACE "-Wl,-rpath,${ETC1_LIBRARY_DIR}")
add_library(deps::etc1 ALIAS deps_etc1)

add_library(deps::zstd ALIAS PkgConfig::ZSTD)
add_library(deps::lz4 ALIAS PkgConfig::LZ4)
add_library(deps::zip ALIAS PkgConfig::LIBZIP)

# Benchmark-only dependencies: Google Benchmark, and Draco as the reference the
# codec's decode speed is measured against.
if(ARDENO_BENCH)
  find_package(benchmark CONFIG REQUIRED)
  find_package(draco CONFIG REQUIRED)
endif()

# cpp-httplib serves loopback test servers for the codec's HTTP reader.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(deps::httplib ALIAS PkgConfig::HTTPLIB)

# The renderer: GL ES 3 entry points through libepoxy (which opens EGL and GLES at
# run time), FreeType for text; sound files through libsndfile; video of a run
# through the FFmpeg libraries.
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# The codec library decodes and converts pictures only: without the container library
# (and the network, module and subtitle libraries it loads) in its process.
pkg_check_modules(FFMPEG_CODEC REQUIRED IMPORTED_TARGET libavcodec libswscale libavutil)
add_library(deps::epoxy ALIAS PkgConfig::EPOXY)
add_library(deps::freetype ALIAS PkgConfig::FREETYPE)
add_library(deps::sndfile ALIAS PkgConfig::SNDFILE)
add_library(deps::ffmpeg ALIAS PkgConfig::FFMPEG)
add_library(deps::ffmpeg_codec ALIAS PkgConfig::FFMPEG_CODEC)
# The packaged font the renderer draws text with.
set(ARDENO_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${ARDENO_FONT_FILE})
  message(FATAL_ERROR "font ${ARDENO_FONT_FILE} not found: run `make deps` (fonts-dejavu-core)")
endif()

# OpenCV for the image recogniser (platform/ar/vision) only: the modules it uses,
# gathered in one target so nothing else links OpenCV by accident.
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc features2d calib3d video videoio flann)
add_library(deps_opencv INTERFACE)
target_link_libraries(deps_opencv INTERFACE
  opencv_core opencv_imgproc opencv_features2d opencv_calib3d opencv_video opencv_videoio opencv_flann)
add_library(deps::opencv ALIAS deps_opencv)

# The desktop window (app/window): SDL2 for the window, its GL ES context, input
# and the sound device; SDL2_ttf for the help overlay's text. The window tests run
# on their own Xvfb server and press keys and buttons through the XTEST extension.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf)
add_library(deps::sdl2 ALIAS PkgConfig::SDL2)
pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET x11 xtst)
add_library(deps::xtest ALIAS PkgConfig::XTEST)
find_program(ARDENO_XVFB Xvfb)
if(NOT ARDENO_XVFB)
  message(FATAL_ERROR "Xvfb not found: run `make deps` (xvfb)")
endif()
