if(CMAKE_CROSSCOMPILING)
  # The distribution's GoogleTest is built for the host: build one for the target.
  set(TOLLMERE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TOLLMERE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
  # Cross-built tests run in this prefix, never in the user's own ~/.wine;
  # scripts/test-windows creates it, starts its server and removes it afterwards.
  set(TOLLMERE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the cross-built tests")
  set(TOLLMERE_WINE_ENVIRONMENT "WINEPREFIX=${TOLLMERE_WINEPREFIX}")
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Tests that need the lab run inside its client namespace through `lab/lab exec`.
# Outside CI they skip themselves when the lab is not running; in CI they fail.
set(TOLLMERE_LAB_SCRIPT ${PROJECT_SOURCE_DIR}/lab/lab)

# tollmere_add_gtest(name SOURCES ... LIBS ... [LAB])
function(tollmere_add_gtest name)
  cmake_parse_arguments(ARG "LAB" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_LAB AND CMAKE_CROSSCOMPILING)
    return()  # the lab lives in Linux network namespaces
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main tollmere_warnings)
  if(ARG_LAB)
    add_test(NAME ${name} COMMAND ${TOLLMERE_LAB_SCRIPT} exec $<TARGET_FILE:${name}>)
    # `lab/lab exec` exits 77 when the lab is down outside CI.
    set_tests_properties(${name} PROPERTIES LABELS lab RESOURCE_LOCK lab SKIP_RETURN_CODE 77)
  elseif(CMAKE_CROSSCOMPILING)
    # One emulator start per binary: listing and running each case under Wine would
    # start it once per case.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TOLLMERE_WINE_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES)
  endif()
endfunction()
