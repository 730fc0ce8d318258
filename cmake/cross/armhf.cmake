# 32-bit ARM with hardware floating point, as Raspberry Pi OS's 32-bit system runs.
set(QUILLSET_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUILLSET_CROSS_EMULATOR qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
