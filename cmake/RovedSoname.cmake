# Libraries compiled against but opened at their first use (dlopen) are opened by
# the soname of the very file the build found, so that the process opens the
# version its headers describe.

# Defines <definition>="<soname>" on <target> for the file of lib<name> among the
# libraries (a pkg-config <PREFIX>_LINK_LIBRARIES list of full paths).
function(roved_define_soname target definition name libraries)
    foreach(library IN LISTS libraries)
        get_filename_component(file "${library}" NAME)
        if(file MATCHES "^lib${name}\\.so")
            execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${library}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
            if(NOT failed AND dump MATCHES "SONAME +([^ \n]+)")
                target_compile_definitions(${target} PRIVATE ${definition}="${CMAKE_MATCH_1}")
                return()
            endif()
        endif()
    endforeach()
    message(FATAL_ERROR "The soname of lib${name} cannot be read among ${libraries}")
endfunction()
