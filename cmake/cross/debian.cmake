# What every cross build with Debian's cross compilers shares. The file of each machine sets
# QUILLSET_CROSS_TRIPLET (the compiler's prefix and the directory of the target's libraries),
# CMAKE_SYSTEM_PROCESSOR and QUILLSET_CROSS_EMULATOR (qemu-user-static's program for it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${QUILLSET_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLSET_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The emulator is named with the target's libraries, so the program runs on this machine
# whether or not the kernel has been told to hand such programs to it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLSET_CROSS_EMULATOR} -L /usr/${QUILLSET_CROSS_TRIPLET})
