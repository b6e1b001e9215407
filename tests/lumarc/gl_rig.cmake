# The graphics test rig (gl_test_rig.h): a library any test folder can link
# for pixel checks, and a function that makes its tests.
#
#   include(${CMAKE_SOURCE_DIR}/tests/lumarc/gl_rig.cmake)
#   orvane_gl_tests(ui ui)      # every tests/ui/*_test.cpp, linked with ui and the rig
#
# Each test starts its own Xvfb (never a display the machine has), so the
# tests run under `make test` on a machine without any display.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVANE_SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2 SDL2_image)
find_package(GTest REQUIRED)

add_library(lumarc_gl_rig STATIC ${CMAKE_CURRENT_LIST_DIR}/gl_test_rig.cpp ${CMAKE_CURRENT_LIST_DIR}/gl_test_rig.h
                                 ${CMAKE_CURRENT_LIST_DIR}/private_xvfb.cpp ${CMAKE_CURRENT_LIST_DIR}/private_xvfb.h
                                 ${CMAKE_CURRENT_LIST_DIR}/gl_recorder.h)
target_link_libraries(lumarc_gl_rig PUBLIC lumarc PkgConfig::ORVANE_SDL2 GTest::gtest)

# Every tests/<folder>/*_test.cpp becomes the program <folder>_<name>,
# linked with the given libraries, the rig and the test main.
function(orvane_gl_tests folder)
  # Mesa, LLVM, X11 and SDL keep allocations until exit that LeakSanitizer
  # would report; the suppressions name those libraries only.
  set(environment
      "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gl_leak_suppressions.txt:print_suppressions=0")
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  foreach(source ${test_sources})
    get_filename_component(stem ${source} NAME_WE)
    # Window tests are made by orvane_window_tests (tests/harness).
    if(stem MATCHES "_window_test$")
      continue()
    endif()
    set(target ${folder}_${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARGN} lumarc_gl_rig test_main)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
  endforeach()
endfunction()
