# The cycle finder behind the configure-time check of module dependencies
# (cmake/RovedModule.cmake), on small graphs. Run with cmake -P; the version sets
# the policies (IN_LIST) that a script does not get by itself.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RovedModule.cmake)

# expect_cycles(<expected cycles> <edge>...)
function(expect_cycles expected)
    roved_module_cycles(found ${ARGN})
    if(NOT "${found}" STREQUAL "${expected}")
        message(FATAL_ERROR "edges ${ARGN}: expected cycles '${expected}', found '${found}'")
    endif()
endfunction()

expect_cycles("")                                       # no modules
expect_cycles("" A>B B>C A>C)                           # a diamond is no cycle
expect_cycles("A,B" A>B B>A)
expect_cycles("A" A>A B>A)                              # a module that lists itself
expect_cycles("A,B,C" D>A A>B B>C C>A C>E)              # modules above and below stay out
expect_cycles("A,B;C,D" A>B B>A A>C C>D D>C)            # a cycle above another is a second one
expect_cycles("A,B,C" A>B B>A B>C C>B)                  # cycles that share a module are one
