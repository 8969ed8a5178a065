# Helpers shared by every folder's CMakeLists.

include(GNUInstallDirs)
# Installed, the editor and the format plug-ins share one directory: the host
# looks for plug-ins beside the running program, and nothing else lies there.
set(KEX_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/tessaro)

# kex_add_plugin(name SOURCES...): a format plug-in, a shared library "<name>.so"
# in the common plug-in directory that exports only OXA_format and its entry points.
function(kex_add_plugin name)
  kex_add_plugin_to(${KEX_PLUGIN_DIR} ${name} ${ARGN})
  install(TARGETS ${name} LIBRARY DESTINATION ${KEX_INSTALL_PROGRAM_DIR})
endfunction()

# kex_add_plugin_to(dir name SOURCES...): the same, in another directory (test plug-ins
# stay out of the real plug-in directory).
function(kex_add_plugin_to dir name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE oxa_alloc support)
  # Symbols of the static libraries stay inside the plug-in.
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
endfunction()

# kex_add_test_program(name SOURCES... [LIBS libs...]): the executable of a
# GoogleTest program, with the test environment every test runs in.
function(kex_add_test_program name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:kex_test_environment>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
endfunction()

# kex_add_test(name SOURCES... [LIBS libs...]): one GoogleTest executable, its cases registered with CTest.
function(kex_add_test name)
  if(NOT KEX_TESTS)
    return()
  endif()
  kex_add_test_program(${name} ${ARGN})
  # The plug-in and source directories are compiled into kex_testing, so tests
  # find them however they are started.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# kex_add_x_test(name SOURCES... [LIBS libs...]): a GoogleTest executable whose
# cases each run on a private X server with a window manager (label "x11").
function(kex_add_x_test name)
  if(NOT KEX_TESTS)
    return()
  endif()
  kex_add_test_program(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/testing/x11/with_xserver.sh)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS x11)
endfunction()

# kex_add_x_script(name COMMAND...): a test command (a script driving a program
# through XTest or accessibility, say) run on a private X server (label "x11").
function(kex_add_x_script name)
  if(NOT KEX_TESTS)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/testing/x11/with_xserver.sh ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS x11)
endfunction()

# kex_add_bench(name SOURCES... [LIBS libs...]): a Google Benchmark program (never run as a test).
function(kex_add_bench name)
  if(NOT KEX_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# kex_add_fuzzer(name SOURCES... [LIBS libs...]): a libFuzzer target, built only with KEX_FUZZ.
function(kex_add_fuzzer name)
  if(NOT KEX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()

# kex_add_naming_check(dir): a test per source file below dir that the names
# follow the project's .clang-tidy (label "naming"); none without clang-tidy.
function(kex_add_naming_check dir)
  find_program(KEX_CLANG_TIDY NAMES clang-tidy clang-tidy-14)
  if(NOT KEX_TESTS OR NOT KEX_CLANG_TIDY)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(src ${sources})
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${src})
    add_test(NAME naming:${name} COMMAND ${KEX_CLANG_TIDY} -p ${CMAKE_BINARY_DIR} --quiet ${src})
    set_tests_properties(naming:${name} PROPERTIES LABELS naming)
  endforeach()
endfunction()

# Subfolders that hold a CMakeLists are picked up on their own, so adding a
# plug-in, a benchmark or a fuzz target touches no shared file.
function(kex_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
