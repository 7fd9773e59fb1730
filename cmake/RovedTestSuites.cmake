# Run by CTest as it starts (a test include file of every test binary; see
# roved_test_suites in RovedModule.cmake). Adds one test per test suite of the
# binary, named <binary>.<suite>, which runs the suite's tests in one process.
# The binary lists its suites again only when it is newer than the last listing.
#
# Set by the including file: ROVED_TEST_BINARY, ROVED_TEST_NAME (the binary's
# target, also the tests' label), ROVED_TEST_DIRECTORY (where the tests run),
# ROVED_TEST_SUITES_FILE (the listing: the suite names) and ROVED_TEST_PROCESSORS
# (entries "<processors>=<suite regex>", see roved_test_processors),
# ROVED_TEST_ONE_PER_CASE (suite regexes, see roved_test_one_per_case) and
# ROVED_TEST_TIME_LIMIT (each test's limit in seconds).

# A suite with a skipped test and no failure ends with this status (Tests/Support/
# TestMain.cpp), which CTest shows as skipped. (A skip expression matched against
# the output would mark a suite skipped even when another of its tests failed.)
set(ROVED_SKIPPED_STATUS 77)
# Every test draws with llvmpipe's rasteriser on the test's own thread: the
# frames of tests are small, and its default of a thread per processor in every
# drawing process at once would oversubscribe the machine.
set(ROVED_TEST_ENVIRONMENT "ROVED_TEST_SKIPPED_STATUS=${ROVED_SKIPPED_STATUS}" "LP_NUM_THREADS=0")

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
    # The cases are "<suite>.<test>", for the suites that run one test a process.
    set(suites "")
    set(cases "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ ]+)\\.( |$)")
            set(suite "${CMAKE_MATCH_1}")
            list(APPEND suites "${suite}")
        elseif(line MATCHES "^  ([^ ]+)")
            list(APPEND cases "${suite}.${CMAKE_MATCH_1}")
        endif()
    endforeach()
    file(WRITE "${ROVED_TEST_SUITES_FILE}" "set(suites [==[${suites}]==])\nset(cases [==[${cases}]==])\n")
endif()
include("${ROVED_TEST_SUITES_FILE}")

# Every suite runs its tests in a shuffled order, so that a test that depends on
# what an earlier one left behind fails at once instead of the day the order
# changes. The seed is fixed, so a failure repeats: one of a few seeds, chosen by
# the suite's name (a new suite leaves the others' orders alone).
# ROVED_TEST_SHUFFLE_SEED=<n> in CTest's environment runs every suite with that
# seed instead.
set(ROVED_TEST_SHUFFLE_SEEDS 11 23 37)
list(LENGTH ROVED_TEST_SHUFFLE_SEEDS seed_count)

# The properties every test of the suite shares.
macro(roved_suite_test_properties name suite)
    set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${ROVED_TEST_DIRECTORY}"
                         LABELS "${ROVED_TEST_NAME}" TIMEOUT ${ROVED_TEST_TIME_LIMIT} SKIP_RETURN_CODE ${ROVED_SKIPPED_STATUS}
                         ENVIRONMENT "${ROVED_TEST_ENVIRONMENT}")
    foreach(entry IN LISTS ROVED_TEST_PROCESSORS)
        if(entry MATCHES "^([0-9]+)=(.*)$")
            set(processors "${CMAKE_MATCH_1}")
            if("${suite}" MATCHES "${CMAKE_MATCH_2}")
                set_tests_properties("${name}" PROPERTIES PROCESSORS ${processors})
            endif()
        endif()
    endforeach()
    if("${suite}" MATCHES "(^|/)DISABLED_" OR "${name}" MATCHES "\\.DISABLED_")
        set_tests_properties("${name}" PROPERTIES DISABLED TRUE)
    endif()
endmacro()

# Whether the suite's tests run one a process (roved_test_one_per_case).
function(roved_suite_is_one_per_case suite result)
    set(${result} FALSE PARENT_SCOPE)
    foreach(regex IN LISTS ROVED_TEST_ONE_PER_CASE)
        if(suite MATCHES "${regex}")
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

foreach(suite IN LISTS suites)
    roved_suite_is_one_per_case("${suite}" one_per_case)
    if(one_per_case)
        foreach(case IN LISTS cases)
            string(FIND "${case}" "${suite}." prefix_at)
            if(prefix_at EQUAL 0)
                set(name "${ROVED_TEST_NAME}.${case}")
                add_test("${name}" "${ROVED_TEST_BINARY}" "--gtest_filter=${case}")
                roved_suite_test_properties("${name}" "${suite}")
            endif()
        endforeach()
        continue()
    endif()
    set(name "${ROVED_TEST_NAME}.${suite}")
    if(DEFINED ENV{ROVED_TEST_SHUFFLE_SEED})
        set(seed "$ENV{ROVED_TEST_SHUFFLE_SEED}")
    else()
        string(MD5 digest "${suite}")
        string(SUBSTRING "${digest}" 0 4 digest)
        math(EXPR seed_index "0x${digest} % ${seed_count}")
        list(GET ROVED_TEST_SHUFFLE_SEEDS ${seed_index} seed)
    endif()
    add_test("${name}" "${ROVED_TEST_BINARY}" "--gtest_filter=${suite}.*" --gtest_shuffle "--gtest_random_seed=${seed}")
    roved_suite_test_properties("${name}" "${suite}")
endforeach()
