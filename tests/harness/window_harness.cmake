# The program harness (program_harness.h): the window tests' library, and the
# function that makes them.
#
#   include(${CMAKE_SOURCE_DIR}/tests/harness/window_harness.cmake)
#   orvane_window_tests(ui ui)   # every tests/ui/*_window_test.cpp, linked with ui and the harness
#
# Each window test program is one ctest entry (not one per test), so its
# tests share one Xvfb; they find build/orvane through ORVANE_PROGRAM_PATH
# and the program is built before them. Input goes through xdotool
# (scripts/install-deps.sh installs it).
include_guard(GLOBAL)
include(${CMAKE_SOURCE_DIR}/tests/lumarc/gl_rig.cmake)
include(${CMAKE_SOURCE_DIR}/tests/time_budget.cmake)

find_package(X11 REQUIRED)

if(ORVANE_PROGRAM_TESTS)
  set(harness_folder ${CMAKE_SOURCE_DIR}/tests/harness)
  add_library(orvane_program_harness STATIC
              ${harness_folder}/program_harness.cpp ${harness_folder}/program_harness.h
              ${harness_folder}/program_run.cpp ${harness_folder}/program_run.h
              ${harness_folder}/x_input.cpp ${harness_folder}/x_input.h
              ${harness_folder}/x_screen.cpp ${harness_folder}/x_screen.h)
  target_link_libraries(orvane_program_harness PUBLIC lumarc_gl_rig X11::X11 GTest::gtest)
  target_compile_definitions(orvane_program_harness PRIVATE ORVANE_PROGRAM_PATH="$<TARGET_FILE:orvane>")
  add_dependencies(orvane_program_harness orvane)
endif()

# Every tests/<folder>/*_window_test.cpp becomes the program
# <folder>_<name>, linked with the given libraries, the harness and the test
# main. Unlike the other test files they stay one program each: a program is
# one ctest entry whose tests share one Xvfb, so a folder's window files in
# one program would be one long entry that runs them one after another. The
# entry runs every test of the program through run_suite.sh, which names a
# test that ends the process or hangs, lists the skips, and passes only on
# GoogleTest's verdicts.
function(orvane_window_tests folder)
  if(NOT ORVANE_PROGRAM_TESTS)
    return()
  endif()
  # The time a program's entry may take (seconds; run_suite.sh's budget,
  # ctest's TIMEOUT 30 s more): a few times the program's time on a quiet
  # machine, at most 570 s.
  set(default_budget 270)
  set(budgets ui_menu_roads_window_test=450 e2e_session_window_test=570)
  set(environment
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lumarc/gl_leak_suppressions.txt:print_suppressions=0")
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_window_test.cpp)
  foreach(source ${test_sources})
    get_filename_component(stem ${source} NAME_WE)
    set(target ${folder}_${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARGN} orvane_program_harness test_main)
    if(ORVANE_PCH)
      target_precompile_headers(${target} REUSE_FROM test_main)
    endif()
    orvane_time_budget(budget ${target} ${default_budget} "${budgets}")
    math(EXPR ctest_timeout "${budget} + 30")
    add_test(NAME ${target}
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/run_suite.sh --timeout ${budget} $<TARGET_FILE:${target}> "*")
    set_tests_properties(${target} PROPERTIES TIMEOUT ${ctest_timeout} SKIP_RETURN_CODE 77
                                              ENVIRONMENT "${environment}")
  endforeach()
endfunction()
