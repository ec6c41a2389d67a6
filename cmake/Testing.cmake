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

# The suites with threads of their own carry the label tsan: scripts/test builds
# them (target tsan_tests) and runs them under ThreadSanitizer (`ctest -L tsan`).
add_custom_target(tsan_tests)

# A test program of the tsan pass; its test of the same name, if any, gets the label.
function(tollmere_label_tsan name)
  add_dependencies(tsan_tests ${name})
  if(TEST ${name})
    set_property(TEST ${name} APPEND PROPERTY LABELS tsan)
  endif()
endfunction()

# tollmere_add_gtest(name SOURCES ... LIBS ... [LAB] [TSAN])
function(tollmere_add_gtest name)
  cmake_parse_arguments(ARG "LAB;TSAN" "" "SOURCES;LIBS" ${ARGN})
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
  elseif(ARG_TSAN)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES LABELS tsan)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES)
  endif()
  if(ARG_TSAN)
    tollmere_label_tsan(${name})
  endif()
endfunction()

# Under ThreadSanitizer: Qt's own hand-overs, which it cannot see, are not ours.
set(TOLLMERE_QT_TSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/qt/tsan-suppressions.txt)

# tollmere_add_qtest(name SOURCES ... LIBS ... [LAB] [TSAN]): one Qt Test program, run by
# CTest on Qt's offscreen platform. LAB: runs inside the lab's client namespace
# (`lab/lab exec`), which sets its own runtime folder, and is skipped (77) when the
# lab is down outside CI.
function(tollmere_add_qtest name)
  cmake_parse_arguments(ARG "LAB;TSAN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test tollmere_warnings)
  set(environment QT_QPA_PLATFORM=offscreen)
  if(TOLLMERE_TSAN)
    list(APPEND environment "TSAN_OPTIONS=suppressions=${TOLLMERE_QT_TSAN_SUPPRESSIONS}")
  endif()
  if(ARG_LAB)
    add_test(NAME ${name} COMMAND ${TOLLMERE_LAB_SCRIPT} exec $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${environment}" LABELS lab RESOURCE_LOCK lab SKIP_RETURN_CODE 77)
  else()
    # Qt wants a private runtime folder.
    set(runtime_dir ${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime)
    file(MAKE_DIRECTORY ${runtime_dir})
    file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment};XDG_RUNTIME_DIR=${runtime_dir}")
  endif()
  if(ARG_TSAN)
    tollmere_label_tsan(${name})
  endif()
endfunction()
