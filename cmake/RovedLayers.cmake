# ---- Layers inside a module ----
# A module whose subfolders are topics can still keep its includes one way: its
# subfolders (and its top-level files, each by its name without extension) stand
# in an order of layers, bottom first, and a source may include from its own
# layer and the layers below it only. roved_check_layers(), called from the
# module's CMakeLists.txt, reads every source's include lines of the module and
# fails the configure naming the file and the edge when a lower layer includes a
# higher one, or when a subfolder has no place in the order.
#
#   roved_check_layers(<include prefix, e.g. Game/ADV>
#                      LAYERS <unit>...               bottom first)

include(${CMAKE_CURRENT_LIST_DIR}/RovedIncludes.cmake)

# The layer unit of a path below the module: its first folder, or a top-level
# file's name without extension.
function(roved_layer_unit out path)
    if(path MATCHES "^([^/]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        get_filename_component(stem "${path}" NAME_WE)
        set(${out} "${stem}" PARENT_SCOPE)
    endif()
endfunction()

# roved_layer_includes(<out-var> <directory> <include prefix>): every include of a
# header below the prefix by a .cpp or .h below the directory, each as
# "<source>><header>", both relative to the module.
function(roved_layer_includes out directory prefix)
    # A new source reruns the configure; a script (the check's test) cannot ask that.
    set(rerun CONFIGURE_DEPENDS)
    if(CMAKE_SCRIPT_MODE_FILE)
        set(rerun "")
    endif()
    file(GLOB_RECURSE sources ${rerun} "${directory}/*.cpp" "${directory}/*.h")
    list(SORT sources)
    set(edges "")
    foreach(source ${sources})
        file(RELATIVE_PATH relative "${directory}" "${source}")
        roved_includes_of_areas(lines "${prefix}" "${source}")
        foreach(line ${lines})
            if(line MATCHES "\"${prefix}/([^\"]+)\"")
                list(APPEND edges "${relative}>${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endforeach()
    set(${out} ${edges} PARENT_SCOPE)
endfunction()

# roved_layer_breaches(<out-var> LAYERS <unit>... [INCLUDES <edge>...]): the
# breaches of the order among the includes, one message each.
function(roved_layer_breaches out)
    cmake_parse_arguments(L "" "" "LAYERS;INCLUDES" ${ARGN})
    set(breaches "")
    set(unplaced "")
    foreach(edge ${L_INCLUDES})
        string(REPLACE ">" ";" pair "${edge}")
        list(GET pair 0 source)
        list(GET pair 1 header)
        roved_layer_unit(from "${source}")
        roved_layer_unit(to "${header}")
        list(FIND L_LAYERS "${from}" from_layer)
        list(FIND L_LAYERS "${to}" to_layer)
        foreach(unit from to)
            if(${${unit}_layer} EQUAL -1 AND NOT "${${unit}}" IN_LIST unplaced)
                list(APPEND unplaced ${${unit}})
                list(APPEND breaches "${${unit}} has no place in the layer order")
            endif()
        endforeach()
        if(from_layer LESS to_layer AND NOT from_layer EQUAL -1)
            list(APPEND breaches "${source} includes ${header}: layer ${from} is below ${to}")
        endif()
    endforeach()
    set(${out} ${breaches} PARENT_SCOPE)
endfunction()

function(roved_check_layers prefix)
    cmake_parse_arguments(L "" "" "LAYERS" ${ARGN})
    roved_layer_includes(includes "${CMAKE_CURRENT_SOURCE_DIR}" "${prefix}")
    roved_layer_breaches(breaches LAYERS ${L_LAYERS} INCLUDES ${includes})
    if(breaches)
        list(TRANSFORM breaches PREPEND "\n  ")
        string(JOIN "" report ${breaches})
        message(FATAL_ERROR "${prefix}: the includes break the order of its layers (${CMAKE_CURRENT_LIST_FILE}):"
                            "${report}\nA lower layer reaches a higher one through an interface it declares and "
                            "the higher installs, a callback, or by moving the file to the layer it belongs to.")
    endif()
endfunction()
