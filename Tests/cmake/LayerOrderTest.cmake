# The check of a module's layer order (cmake/RovedLayers.cmake): the breaches it
# finds among include edges, and the include edges it reads from sources. Run
# with cmake -P in a directory the test may write its fixture into.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RovedLayers.cmake)

# expect_breaches(<expected breaches> <layers> <includes>): the lists are
# ';'-separated within one argument.
function(expect_breaches expected layers includes)
    roved_layer_breaches(found LAYERS ${layers} INCLUDES ${includes})
    if(NOT "${found}" STREQUAL "${expected}")
        message(FATAL_ERROR "layers '${layers}', includes '${includes}':\n"
                            "  expected '${expected}'\n  found    '${found}'")
    endif()
endfunction()

set(layers "Base;Low;High")
expect_breaches("" "${layers}" "")
# Down, within one layer and within one file's own folder: all allowed.
expect_breaches("" "${layers}" "High/A.cpp>Low/B.h;Low/B.cpp>Low/C.h;High/A.cpp>Base.h;Low/B.h>Base.h")
expect_breaches("Low/B.cpp includes High/A.h: layer Low is below High"
                "${layers}" "Low/B.cpp>High/A.h;High/A.cpp>Low/B.h")
# A top-level file is a layer by its name; a header of the same name as another
# layer's folder does not confuse it.
expect_breaches("Base.cpp includes Low/Base.h: layer Base is below Low" "${layers}" "Base.cpp>Low/Base.h")
# Every include against the order is named, each file on its own.
expect_breaches("Low/B.cpp includes High/A.h: layer Low is below High;Low/D.cpp includes High/A.h: layer Low is below High"
                "${layers}" "Low/B.cpp>High/A.h;Low/D.cpp>High/A.h")
# A folder outside the order is named once, as includer or included.
expect_breaches("New has no place in the layer order;Other has no place in the layer order"
                "${layers}" "New/A.cpp>Low/B.h;New/C.cpp>Base.h;Low/B.cpp>Other/D.h")

# The includes read from sources: quoted includes below the prefix, in .cpp and
# .h files of every depth, with the spacing a preprocessor allows; system
# includes, other prefixes and commented-out lines stay out.
set(fixture "${CMAKE_CURRENT_BINARY_DIR}/LayerOrderTestFixture")
file(REMOVE_RECURSE "${fixture}")
file(WRITE "${fixture}/Low/B.cpp" "#include \"Area/Mod/Low/B.h\"\n  #  include \"Area/Mod/High/Deep/A.h\"\n"
                                  "#include <Area/Mod/High/X.h>\n#include \"Area/Other/High/Y.h\"\n"
                                  "// #include \"Area/Mod/High/Z.h\"\n")
file(WRITE "${fixture}/Base.h" "#pragma once\n#include \"Area/Mod/Low/B.h\"\n")
file(WRITE "${fixture}/Low/notes.txt" "#include \"Area/Mod/High/A.h\"\n")
roved_layer_includes(found "${fixture}" "Area/Mod")
file(REMOVE_RECURSE "${fixture}")
set(expected "Base.h>Low/B.h;Low/B.cpp>Low/B.h;Low/B.cpp>High/Deep/A.h")
if(NOT "${found}" STREQUAL "${expected}")
    message(FATAL_ERROR "includes read: expected '${expected}', found '${found}'")
endif()
