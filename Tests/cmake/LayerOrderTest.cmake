# The check of a module's layer order (cmake/RovedLayers.cmake): the breaches it
# finds among include edges, and the include edges it reads from sources. Run
# with cmake -P in a directory the test may write its fixture into.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RovedLayers.cmake)

# expect_breaches(<expected breaches> <layers> <back edges> <includes>): the lists
# are ';'-separated within one argument.
function(expect_breaches expected layers back_edges includes)
    roved_layer_breaches(found LAYERS ${layers} BACK_EDGES ${back_edges} INCLUDES ${includes})
    if(NOT "${found}" STREQUAL "${expected}")
        message(FATAL_ERROR "layers '${layers}', back edges '${back_edges}', includes '${includes}':\n"
                            "  expected '${expected}'\n  found    '${found}'")
    endif()
endfunction()

set(layers "Base;Low;High")
expect_breaches("" "${layers}" "" "")
# Down, within one layer and within one file's own folder: all allowed.
expect_breaches("" "${layers}" "" "High/A.cpp>Low/B.h;Low/B.cpp>Low/C.h;High/A.cpp>Base.h;Low/B.h>Base.h")
expect_breaches("Low/B.cpp includes High/A.h: layer Low is below High"
                "${layers}" "" "Low/B.cpp>High/A.h;High/A.cpp>Low/B.h")
# A top-level file is a layer by its name; a header of the same name as another
# layer's folder does not confuse it.
expect_breaches("Base.cpp includes Low/Base.h: layer Base is below Low" "${layers}" "" "Base.cpp>Low/Base.h")
# A listed back edge passes; the same header from another file does not.
expect_breaches("Low/D.cpp includes High/A.h: layer Low is below High"
                "${layers}" "Low/B.cpp>High/A.h" "Low/B.cpp>High/A.h;Low/D.cpp>High/A.h")
# A listed back edge that is gone must leave the list.
expect_breaches("the listed back edge Low/B.cpp>High/A.h is gone: remove it from the list"
                "${layers}" "Low/B.cpp>High/A.h" "High/A.cpp>Low/B.h")
# A folder outside the order is named once, as includer or included.
expect_breaches("New has no place in the layer order;Other has no place in the layer order"
                "${layers}" "" "New/A.cpp>Low/B.h;New/C.cpp>Base.h;Low/B.cpp>Other/D.h")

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
