# One static library per module. A module is a directory under a top-level area
# (Runtime, External, Managed, Game, Classes, Libraries); its library is named
# <Area><Module>, e.g. RuntimeCore for Runtime/Core.
#
#   roved_module(<target> [DEPENDS <targets or libraries>...] [SOURCES <files>...])
#
# Without SOURCES every .cpp and .c below the calling directory is compiled.
# Note for self-registering code: a static library member is linked only when
# something references it, so static registrations must sit in a translation
# unit that the module's users reference anyway.
function(roved_module target)
    cmake_parse_arguments(M "" "" "DEPENDS;SOURCES" ${ARGN})
    if(NOT M_SOURCES)
        file(GLOB_RECURSE M_SOURCES CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    endif()
    add_library(${target} STATIC ${M_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY ROVED_ALL_MODULES ${target})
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

# One GoogleTest binary per top-level area: every .cpp below Tests/<Area>.
#   roved_test_area(<Area> [DEPENDS <targets>...])
function(roved_test_area area)
    cmake_parse_arguments(T "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp")
    if(NOT sources)
        return()
    endif()
    set(target ${area}Tests)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE TestSupport ${T_DEPENDS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT 300
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# A Google Benchmark binary: roved_benchmark(<target> <sources>... DEPENDS <targets>...)
function(roved_benchmark target)
    cmake_parse_arguments(B "" "" "DEPENDS" ${ARGN})
    if(NOT ROVED_BUILD_BENCHMARKS)
        return()
    endif()
    add_executable(${target} ${B_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE ${B_DEPENDS} benchmark::benchmark)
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
        if(NOT dependency MATCHES "^(Managed[A-Za-z]+|ExternalManagedRuntime|Game[A-Za-z]+)$")
            message(FATAL_ERROR "${target}: app code may depend on the managed layers only, not on ${dependency}")
        endif()
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(source ${sources})
        file(STRINGS "${source}" engineIncludes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(Runtime|Classes|Tools)/")
        if(engineIncludes)
            message(FATAL_ERROR "${source}: app code reaches the engine through the managed API only: ${engineIncludes}")
        endif()
    endforeach()
    roved_module(${target} DEPENDS ${G_DEPENDS})
endfunction()
