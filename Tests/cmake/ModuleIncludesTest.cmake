# The include checks of the configure (cmake/RovedModule.cmake) on small source
# files: app code may not include engine headers, External code no Runtime header.
# Run with cmake -P.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RovedModule.cmake)

set(PROJECT_SOURCE_DIR "${CMAKE_CURRENT_BINARY_DIR}/ModuleIncludesTest")
file(REMOVE_RECURSE "${PROJECT_SOURCE_DIR}")

# expect_reaching_up(<file below the project> <text> <expected finding>)
function(expect_reaching_up file text expected)
    file(WRITE "${PROJECT_SOURCE_DIR}/${file}" "${text}\n")
    roved_external_sources_reaching_up(found "${PROJECT_SOURCE_DIR}/${file}")
    if(NOT "${found}" STREQUAL "${expected}")
        message(FATAL_ERROR "${file} holding '${text}': expected '${expected}', found '${found}'")
    endif()
endfunction()

expect_reaching_up(External/Kit/A.cpp "#include \"Runtime/Core/Logging/LogAssert.h\""
                   "External/Kit/A.cpp: #include \"Runtime/Core/Logging/LogAssert.h\"")
expect_reaching_up(External/Kit/B.h "  #  include \"Runtime/Utilities/X.h\""
                   "External/Kit/B.h:   #  include \"Runtime/Utilities/X.h\"")
expect_reaching_up(External/Kit/C.cpp "#include \"External/Platform/PlatformLog.h\"" "")
expect_reaching_up(External/Kit/D.cpp "// as Runtime/Core/Logging/LogAssert.h reports" "")
expect_reaching_up(External/Kit/E.cpp "#include \"RuntimeKit/Header.h\"" "")

# The app-code check reads the engine's areas the same way.
file(WRITE "${PROJECT_SOURCE_DIR}/Game/Kit/A.cpp" "#include \"Managed/Engine/X.h\"\n#include \"Classes/Y.h\"\n")
roved_includes_of_areas(found "Runtime|Classes|Tools" "${PROJECT_SOURCE_DIR}/Game/Kit/A.cpp")
if(NOT found STREQUAL "#include \"Classes/Y.h\"")
    message(FATAL_ERROR "Game/Kit/A.cpp: expected its Classes include, found '${found}'")
endif()

file(REMOVE_RECURSE "${PROJECT_SOURCE_DIR}")
