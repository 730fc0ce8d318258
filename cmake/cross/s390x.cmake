# IBM Z: the big-endian machine Debian builds for, so every byte order the program writes
# is seen the other way round.
set(QUILLSET_CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QUILLSET_CROSS_EMULATOR qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
