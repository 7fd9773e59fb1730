# Run by CTest as it starts (a test include file of every test binary; see
# roved_test_suites in RovedModule.cmake). Adds one test per test suite of the
# binary, named <binary>.<suite>, which runs the suite's tests in one process.
# The binary lists its suites again only when it is newer than the last listing.
#
# Set by the including file: ROVED_TEST_BINARY, ROVED_TEST_NAME (the binary's
# target, also the tests' label), ROVED_TEST_DIRECTORY (where the tests run) and
# ROVED_TEST_SUITES_FILE (the listing, as CTest commands).

if(NOT EXISTS "${ROVED_TEST_BINARY}")
    # Fails as a test that cannot start, so that a run never passes without it.
    add_test("${ROVED_TEST_NAME}_NOT_BUILT" "${ROVED_TEST_BINARY}")
    return()
endif()

if(NOT EXISTS "${ROVED_TEST_SUITES_FILE}" OR
   "${ROVED_TEST_BINARY}" IS_NEWER_THAN "${ROVED_TEST_SUITES_FILE}" OR
   "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${ROVED_TEST_SUITES_FILE}")
    execute_process(COMMAND "${ROVED_TEST_BINARY}" --gtest_list_tests
                    WORKING_DIRECTORY "${ROVED_TEST_DIRECTORY}"
                    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ROVED_TEST_BINARY} --gtest_list_tests failed (${result}):\n${listing}${errors}")
    endif()
    # A suite is an unindented "Name." (typed suites add "  # TypeParam = ...");
    # its tests follow, indented. Semicolons would split the lines as a list.
    string(REPLACE ";" "," listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(commands "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^([^ ]+)\\.( |$)")
            continue()
        endif()
        set(suite "${CMAKE_MATCH_1}")
        set(name "${ROVED_TEST_NAME}.${suite}")
        string(APPEND commands
               "add_test([==[${name}]==] [==[${ROVED_TEST_BINARY}]==] [==[--gtest_filter=${suite}.*]==])\n"
               "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ROVED_TEST_DIRECTORY}]==] "
               "LABELS [==[${ROVED_TEST_NAME}]==] TIMEOUT 300)\n")
        if(suite MATCHES "(^|/)DISABLED_")
            string(APPEND commands "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
        endif()
    endforeach()
    file(WRITE "${ROVED_TEST_SUITES_FILE}" "${commands}")
endif()
include("${ROVED_TEST_SUITES_FILE}")
