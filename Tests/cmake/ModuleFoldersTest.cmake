# The finders behind the configure-time check that each module is one folder
# (cmake/RovedModule.cmake), on made-up trees. Run with cmake -P; the version sets
# the policies (IN_LIST) that a script does not get by itself.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RovedModule.cmake)

# expect_outside(<expected sources> <source>...): the sources of a module in
# /tree/Runtime/Mod, with its build tree in /tree/build, that lie outside its folder.
function(expect_outside expected)
    roved_sources_outside_folder(found /tree/Runtime/Mod /tree /tree/build ${ARGN})
    if(NOT "${found}" STREQUAL "${expected}")
        message(FATAL_ERROR "sources ${ARGN}: expected outside '${expected}', found '${found}'")
    endif()
endfunction()

expect_outside("" A.cpp sub/B.cpp /tree/Runtime/Mod/C.cpp)          # in the folder, relative or absolute
expect_outside("../Other/D.cpp" A.cpp ../Other/D.cpp)                # a sibling module's source
expect_outside("/tree/Runtime/Mod2/E.cpp" /tree/Runtime/Mod2/E.cpp)  # a folder whose name begins alike
expect_outside("sub/../../Other/F.cpp" sub/../../Other/F.cpp)        # a path that climbs out
expect_outside("" /tree/build/Runtime/Mod/generated/G.cpp)           # generated in the build tree
expect_outside("" /usr/include/sdk/H.c)                              # a system SDK outside the tree

# expect_nested(<expected> <module>=<folder>...)
function(expect_nested expected)
    roved_nested_module_folders(found ${ARGN})
    if(NOT "${found}" STREQUAL "${expected}")
        message(FATAL_ERROR "modules ${ARGN}: expected nested '${expected}', found '${found}'")
    endif()
endfunction()

expect_nested("")                                                     # no modules
expect_nested("" A=/tree/Runtime/A B=/tree/Runtime/B)                 # side by side
expect_nested("" A=/tree/Tools/X B=/tree/Tools/X)                     # two modules of one folder
expect_nested("" A=/tree/Runtime/Shaders B=/tree/Runtime/ShadersRun)  # a name that begins alike
expect_nested("B in A" A=/tree/Runtime/A B=/tree/Runtime/A/b)         # inside, listed after
expect_nested("B in A" B=/tree/Runtime/A/b A=/tree/Runtime/A)         # inside, listed before
expect_nested("B in A;C in A;C in B" A=/tree/R/A B=/tree/R/A/b C=/tree/R/A/b/c)
