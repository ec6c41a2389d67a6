find_package(GTest REQUIRED)
include(GoogleTest)

# Tests that need the lab run inside its client namespace through `lab/lab exec`.
# Outside CI they skip themselves when the lab is not running; in CI they fail.
set(TOLLMERE_LAB_SCRIPT ${PROJECT_SOURCE_DIR}/lab/lab)

# tollmere_add_gtest(name SOURCES ... LIBS ... [LAB])
function(tollmere_add_gtest name)
  cmake_parse_arguments(ARG "LAB" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main tollmere_warnings)
  if(ARG_LAB)
    add_test(NAME ${name} COMMAND ${TOLLMERE_LAB_SCRIPT} exec $<TARGET_FILE:${name}>)
    # `lab/lab exec` exits 77 when the lab is down outside CI.
    set_tests_properties(${name} PROPERTIES LABELS lab RESOURCE_LOCK lab SKIP_RETURN_CODE 77)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
