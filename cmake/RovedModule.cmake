# One static library per module. A module is a directory under a top-level area
# (Runtime, External, Managed, Game, Classes, Libraries); its library is named
# <Area><Module>, e.g. RuntimeCore for Runtime/Core.
#
#   roved_module(<target> [DEPENDS <targets or libraries>...] [SOURCES <files>...]
#                [STANDALONE <files>...])
#
# Without SOURCES every .cpp and .c below the calling directory is compiled; listed
# SOURCES lie in that directory too (see Module folders below). The
# C++ sources compile with the precompiled standard headers and in jumbo units
# (cmake/RovedCompileTime.cmake); STANDALONE names sources that must compile alone.
# Note for self-registering code: a static library member is linked only when
# something references it, so static registrations must sit in a translation
# unit that the module's users reference anyway.

include(${CMAKE_CURRENT_LIST_DIR}/RovedIncludes.cmake)

function(roved_module target)
    cmake_parse_arguments(M "" "" "DEPENDS;SOURCES;STANDALONE" ${ARGN})
    if(NOT M_SOURCES)
        file(GLOB_RECURSE M_SOURCES CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    endif()
    if(target MATCHES "^External")
        roved_check_external_sources()
    endif()
    roved_sources_outside_folder(outside "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}"
                                 ${M_SOURCES})
    if(outside)
        message(FATAL_ERROR "${target}: these sources lie outside the module's folder ${CMAKE_CURRENT_SOURCE_DIR}: "
                            "${outside}\nA module compiles only the sources of its own folder.")
    endif()
    set_property(GLOBAL APPEND PROPERTY ROVED_MODULE_FOLDERS "${target}=${CMAKE_CURRENT_SOURCE_DIR}")
    add_library(${target} STATIC ${M_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPENDS})
    if(M_SOURCES MATCHES "\\.cpp")
        roved_precompiled_headers(${target})
        roved_jumbo(${target} STANDALONE ${M_STANDALONE})
    endif()
    set_property(GLOBAL APPEND PROPERTY ROVED_ALL_MODULES ${target})
endfunction()


# The stand-ins and library glue of External sit below the engine, which embeds
# them and installs what they need of it (their log, External/Platform/PlatformLog.h;
# the managed runtime's thread starter, ri2var::SetThreadStarter): an External
# source that includes an engine header fails the configure.

# roved_external_sources_reaching_up(<out-var> <file>...): "<file>: <include lines>"
# for each file that includes a Runtime header.
function(roved_external_sources_reaching_up out)
    set(found "")
    foreach(file ${ARGN})
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${file}")
        roved_includes_of_areas(includes "Runtime" "${file}")
        if(includes)
            list(JOIN includes " " joined)
            list(APPEND found "${relative}: ${joined}")
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

function(roved_check_external_sources)
    file(GLOB_RECURSE external_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/*.c" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    roved_external_sources_reaching_up(reaching_up ${external_sources})
    if(reaching_up)
        list(JOIN reaching_up "\n  " reaching_up)
        message(FATAL_ERROR "External code sits below the engine and includes none of its headers: give it an "
                            "interface the engine installs (as External/Platform/PlatformLog.h does for the log):"
                            "\n  ${reaching_up}")
    endif()
endfunction()

# Adds every immediate subdirectory of the calling directory that has a CMakeLists.txt.
function(roved_add_module_directories)
    file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
            add_subdirectory("${child}")
        endif()
    endforeach()
endfunction()

# ---- Tests ----
# One GoogleTest binary per module directory of Tests (Tests/<Area>/<Module>, or
# Tests/<Area> for an area without modules): <Area><Module>Tests, from the
# *Tests.cpp files below the directory, linking only what those tests use, so that
# a change to one module rebuilds and relinks only the binaries that depend on it.
# The directory's other sources (helpers that other test directories may use too)
# form the library <Area><Module>TestSupport. CTest runs every binary's tests,
# one test suite per process, as tests named <binary>.<suite> and labelled with
# the binary's name (ctest -L RuntimeLoadingTests).
#
#   roved_test_module(<directory below Tests> DEPENDS <targets>... [STANDALONE <files>...])
#
# STANDALONE names test sources that must compile alone (see roved_jumbo).
function(roved_test_module directory)
    cmake_parse_arguments(T "" "" "DEPENDS;STANDALONE" ${ARGN})
    string(REPLACE "/" "" name "${directory}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${directory}/*.cpp")
    set(tests ${sources})
    list(FILTER tests INCLUDE REGEX "Tests\\.cpp$")
    set(helpers ${sources})
    list(FILTER helpers EXCLUDE REGEX "Tests\\.cpp$")

    set(target ${name}Tests)
    add_executable(${target} ${tests})
    roved_test_settings(${target})
    if(helpers)
        add_library(${name}TestSupport STATIC ${helpers})
        roved_test_settings(${name}TestSupport)
        target_link_libraries(${name}TestSupport PUBLIC TestSupport ${T_DEPENDS})
        target_link_libraries(${target} PRIVATE ${name}TestSupport)
    else()
        target_link_libraries(${target} PRIVATE TestSupport ${T_DEPENDS})
    endif()
    roved_jumbo(${target} STANDALONE ${T_STANDALONE})
    roved_test_suites(${target})
endfunction()

# The CTest tests of a test binary: one per test suite, which runs the suite's
# tests in one process (a process per test cost more than the tests themselves),
# so a failed test fails its suite's test and shows in its output by name. The
# suites are listed from the binary when CTest starts (cmake/RovedTestSuites.cmake).
function(roved_test_suites target)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    # A suite's time limit in seconds: under a sanitizer the tests and the programs
    # they run take several times as long.
    if(ROVED_TSAN OR ROVED_SANITIZE)
        set(time_limit 1800)
    else()
        set(time_limit 300)
    endif()
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(ROVED_TEST_BINARY [==[$<TARGET_FILE:${target}>]==])
set(ROVED_TEST_NAME [==[${target}]==])
set(ROVED_TEST_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(ROVED_TEST_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(ROVED_TEST_PROCESSORS [==[$<TARGET_PROPERTY:${target},ROVED_TEST_PROCESSORS>]==])
set(ROVED_TEST_ONE_PER_CASE [==[$<TARGET_PROPERTY:${target},ROVED_TEST_ONE_PER_CASE>]==])
set(ROVED_TEST_TIME_LIMIT ${time_limit})
include([==[${PROJECT_SOURCE_DIR}/cmake/RovedTestSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The suites of a test binary that keep more than one processor busy (they run a
# built program beside the test, or threads of their own): CTest counts the
# processors for each, so that ctest -j<processors of the machine> never runs more
# at once than the machine has.
#   roved_test_processors(<test binary target> <processors> <suite regex>)
function(roved_test_processors target processors regex)
    set_property(TARGET ${target} APPEND PROPERTY ROVED_TEST_PROCESSORS "${processors}=${regex}")
endfunction()

# The suites of a test binary whose tests each run a built program for seconds: a
# CTest test for each of their tests, named <binary>.<suite>.<test>, so that CTest
# spreads them over the processors and a slow suite does not hold one for the sum.
#   roved_test_one_per_case(<test binary target> <suite regex>)
function(roved_test_one_per_case target regex)
    set_property(TARGET ${target} APPEND PROPERTY ROVED_TEST_ONE_PER_CASE "${regex}")
endfunction()

# What every target of test code shares: the precompiled standard and GoogleTest
# headers, and a lighter optimisation than the engine's. Test code is mostly
# assertion macros expanding to templates, whose optimisation takes half of its
# compile time at -O3 and buys nothing: the code under test keeps its own level.
set(ROVED_TEST_OPTIMIZATION "$<$<CONFIG:Release>:-O1>")
function(roved_test_settings target)
    target_compile_options(${target} PRIVATE ${ROVED_TEST_OPTIMIZATION})
    target_precompile_headers(${target} REUSE_FROM RovedPrecompiledTests)
endfunction()

# A Google Benchmark binary: roved_benchmark(<target> <sources>... DEPENDS <targets>...)
function(roved_benchmark target)
    cmake_parse_arguments(B "" "" "DEPENDS" ${ARGN})
    if(NOT ROVED_BUILD_BENCHMARKS)
        return()
    endif()
    add_executable(${target} ${B_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE ${B_DEPENDS} benchmark::benchmark)
    roved_precompiled_headers(${target})
    set_property(GLOBAL APPEND PROPERTY ROVED_BENCHMARKS ${target})
endfunction()

# A module of the app's own managed code (Game/<Module>): it reaches the engine only
# through the managed engine API and the class library, as scripts do. Its
# dependencies must be managed modules, the managed runtime or other Game modules,
# and its sources may not include engine, shell or tool headers; either breach
# fails the configure.
#   roved_game_module(<target> [DEPENDS <Managed*|ExternalManagedRuntime|Game* targets>...])
function(roved_game_module target)
    cmake_parse_arguments(G "" "" "DEPENDS" ${ARGN})
    foreach(dependency ${G_DEPENDS})
        if(NOT dependency MATCHES "^(Managed[A-Za-z]+|ExternalManagedRuntime|Game[A-Za-z0-9]+)$")
            message(FATAL_ERROR "${target}: app code may depend on the managed layers only, not on ${dependency}")
        endif()
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(source ${sources})
        roved_includes_of_areas(engineIncludes "Runtime|Classes|Tools" "${source}")
        if(engineIncludes)
            list(JOIN engineIncludes " " joined)
            message(FATAL_ERROR "${source}: app code reaches the engine through the managed API only: ${joined}")
        endif()
    endforeach()
    roved_module(${target} DEPENDS ${G_DEPENDS})
endfunction()

# ---- Module folders ----
# Each module is one folder and each folder one module, so that the tree shows the
# modules and a folder's includes are its module's: roved_module fails the
# configure when a module compiles a source of the tree that lies outside its
# folder, and roved_check_module_folders(), called once every module is added,
# when a module's folder lies inside another module's folder. Sources generated
# in the build tree and system sources outside the tree (a library's SDK) are no
# other module's and pass.

# roved_sources_outside_folder(<out-var> <folder> <source tree> <build tree> <source>...):
# sets out-var to the sources (absolute, or relative to the folder) that lie in the
# source tree but outside the folder.
function(roved_sources_outside_folder out folder source_tree build_tree)
    set(outside "")
    foreach(source ${ARGN})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX folder "${path}" NORMALIZE in_folder)
        cmake_path(IS_PREFIX source_tree "${path}" NORMALIZE in_tree)
        cmake_path(IS_PREFIX build_tree "${path}" NORMALIZE in_build)
        if(in_tree AND NOT in_folder AND NOT in_build)
            list(APPEND outside "${source}")
        endif()
    endforeach()
    set(${out} ${outside} PARENT_SCOPE)
endfunction()

# roved_nested_module_folders(<out-var> <module>=<folder>...): sets out-var to
# "<inner module> in <outer module>" for each module whose folder lies inside
# another module's folder (modules of one folder are not nested).
function(roved_nested_module_folders out)
    set(nested "")
    foreach(inner ${ARGN})
        string(REGEX REPLACE "^([^=]*)=(.*)$" "\\1;\\2" inner_pair "${inner}")
        list(GET inner_pair 0 inner_module)
        list(GET inner_pair 1 inner_folder)
        foreach(outer ${ARGN})
            string(REGEX REPLACE "^([^=]*)=(.*)$" "\\1;\\2" outer_pair "${outer}")
            list(GET outer_pair 0 outer_module)
            list(GET outer_pair 1 outer_folder)
            cmake_path(IS_PREFIX outer_folder "${inner_folder}" NORMALIZE inside)
            if(inside AND NOT outer_folder STREQUAL inner_folder)
                list(APPEND nested "${inner_module} in ${outer_module}")
            endif()
        endforeach()
    endforeach()
    set(${out} ${nested} PARENT_SCOPE)
endfunction()

function(roved_check_module_folders)
    get_property(folders GLOBAL PROPERTY ROVED_MODULE_FOLDERS)
    roved_nested_module_folders(nested ${folders})
    if(nested)
        list(JOIN nested "\n  " report)
        message(FATAL_ERROR "A module's folder lies inside another module's folder:\n  ${report}\n"
                            "Give the inner module a folder of its own at its area's top level.")
    endif()
endfunction()

# ---- Module dependency cycles ----
# Static libraries that use each other link only because CMake repeats them on the
# link line, so a cycle creeps in unnoticed. roved_check_module_cycles(), called
# once every module is added, fails the configure when the modules' dependencies
# (their DEPENDS and anything else linked to them) form a cycle that is not listed
# here. Break a new cycle with an interface the higher module installs, or by
# moving the file that belongs lower down; list it only when neither is possible.
#
# The cycles that remain, each as its sorted, comma-separated modules:
#  - RuntimeBaseClasses,RuntimeSerialize: every object class instantiates its field
#    walk with the transfers, and the transfers create objects by class, check
#    their classes and resolve references through the object registry.
set(ROVED_ALLOWED_MODULE_CYCLES "RuntimeBaseClasses,RuntimeSerialize")

# roved_module_cycles(<out-var> <edge>...): each edge "From>To". Sets out-var to
# the cycles, each the sorted, comma-separated modules that reach one another
# (one module alone when it lists itself).
function(roved_module_cycles out)
    set(modules "")
    foreach(edge ${ARGN})
        string(REPLACE ">" ";" pair "${edge}")
        list(APPEND modules ${pair})
    endforeach()
    list(REMOVE_DUPLICATES modules)
    foreach(module ${modules})
        set(edges_${module} "")
    endforeach()
    foreach(edge ${ARGN})
        string(REPLACE ">" ";" pair "${edge}")
        list(GET pair 0 from)
        list(GET pair 1 to)
        list(APPEND edges_${from} ${to})
    endforeach()

    foreach(module ${modules})
        set(reached "")
        set(pending ${edges_${module}})
        while(pending)
            list(POP_FRONT pending next)
            if(NOT next IN_LIST reached)
                list(APPEND reached ${next})
                list(APPEND pending ${edges_${next}})
            endif()
        endwhile()
        set(reaches_${module} ${reached})
    endforeach()

    set(cycles "")
    set(placed "")
    foreach(module ${modules})
        if(module IN_LIST placed OR NOT module IN_LIST reaches_${module})
            continue()
        endif()
        set(members "")
        foreach(other ${reaches_${module}})
            if(module IN_LIST reaches_${other})
                list(APPEND members ${other})
            endif()
        endforeach()
        list(SORT members)
        list(APPEND placed ${members})
        list(JOIN members "," cycle)
        list(APPEND cycles ${cycle})
    endforeach()
    set(${out} ${cycles} PARENT_SCOPE)
endfunction()

function(roved_check_module_cycles)
    get_property(modules GLOBAL PROPERTY ROVED_ALL_MODULES)
    set(edges "")
    foreach(module ${modules})
        get_target_property(links ${module} LINK_LIBRARIES)
        foreach(link ${links})
            if(link IN_LIST modules)
                list(APPEND edges "${module}>${link}")
            endif()
        endforeach()
    endforeach()

    roved_module_cycles(cycles ${edges})
    set(report "")
    foreach(cycle ${cycles})
        if(cycle IN_LIST ROVED_ALLOWED_MODULE_CYCLES)
            continue()
        endif()
        string(REPLACE "," ";" members "${cycle}")
        string(APPEND report "\n  cycle of ${cycle}:")
        foreach(edge ${edges})
            string(REPLACE ">" ";" pair "${edge}")
            list(GET pair 0 from)
            list(GET pair 1 to)
            if(from IN_LIST members AND to IN_LIST members)
                string(APPEND report "\n    ${from} -> ${to}")
            endif()
        endforeach()
    endforeach()
    if(report)
        message(FATAL_ERROR "Module dependencies form a cycle:${report}\n"
                            "Break it with an interface the higher module installs or by moving the file that "
                            "belongs lower down; only a cycle that cannot be broken goes into "
                            "ROVED_ALLOWED_MODULE_CYCLES (cmake/RovedModule.cmake), with its reason.")
    endif()
endfunction()

# roved_write_module_list(<file>): the modules for the check that each one uses only
# what it or the modules it depends on define (cmake/check_module_symbols.py, a
# test): a line per module with its name, its library and the modules it links,
# separated by tabs.
function(roved_write_module_list file)
    get_property(modules GLOBAL PROPERTY ROVED_ALL_MODULES)
    set(content "")
    foreach(module ${modules})
        get_target_property(links ${module} LINK_LIBRARIES)
        string(APPEND content "${module}\t$<TARGET_FILE:${module}>")
        foreach(link ${links})
            if(link IN_LIST modules)
                string(APPEND content "\t${link}")
            endif()
        endforeach()
        string(APPEND content "\n")
    endforeach()
    file(GENERATE OUTPUT "${file}" CONTENT "${content}")
endfunction()
