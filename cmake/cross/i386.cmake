# 32-bit PCs: Debian's i686 baseline, without SSE2, so the name search takes its portable path.
set(QUILLSET_CROSS_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUILLSET_CROSS_EMULATOR qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
