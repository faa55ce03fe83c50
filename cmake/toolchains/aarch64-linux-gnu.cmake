# Cross build for 64-bit Arm Linux with Debian's cross compiler (crossbuild-essential-arm64)
# against the arm64 libraries installed beside the host's through multiarch, in
# /usr/lib/aarch64-linux-gnu. Binaries run under qemu's user-mode emulator, so ctest,
# gtest's test discovery and the tests that start the zyd tool can run them here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Programs (pkg-config, the host's tools) come from the host; libraries, headers and CMake
# packages only from the multiarch folders, never the host's x86-64 ones.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})

# The loader and the libraries are the multiarch ones (/lib/ld-linux-aarch64.so.1), so qemu
# needs no prefix; QEMU_LD_PREFIX still wins when set.
find_program(ARDENO_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ARDENO_QEMU_AARCH64})
