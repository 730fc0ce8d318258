# The fault interposer, loaded into the program with LD_PRELOAD, sanitized or not, so it carries
# no instrumentation of its own. Included by the fault tests' build and by a cross build that
# asks for it (QUILLSET_BUILD_INTERPOSER), since it must be built for the machine the program is.
add_library(quillset_fail_nth MODULE ${CMAKE_CURRENT_LIST_DIR}/fail_nth.cpp)
set_property(TARGET quillset_fail_nth PROPERTY COMPILE_OPTIONS -Wall -Wextra -fno-exceptions)
set_property(TARGET quillset_fail_nth PROPERTY LINK_OPTIONS "")
target_link_libraries(quillset_fail_nth PRIVATE dl)
