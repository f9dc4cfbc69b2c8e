# Warnings are errors in the project's own code.
function(zv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# zv_add_library(name SOURCES ... [DEPS ...]): a core static library rooted at the repository.
function(zv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zv_warnings(${name})
endfunction()

# The tests that start threads, built by `cmake --build DIR --target threaded_tests`
# and run by `ctest -L threads` (the ThreadSanitizer run of `./test --tsan`).
add_custom_target(threaded_tests)

# zv_add_test(name SOURCES ... [DEPS ...] [ENV ...] [THREADS]): a GoogleTest
# executable run by CTest. THREADS marks a test whose program starts threads, or
# runs a program that does.
function(zv_add_test name)
  cmake_parse_arguments(ARG "THREADS" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  zv_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ZV_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENV}")
  if(ARG_THREADS)
    set_tests_properties(${name} PROPERTIES LABELS threads)
    add_dependencies(threaded_tests ${name})
  endif()
endfunction()

# zv_add_fuzzer(name SOURCE file [DEPS ...] CORPUS dir)
# With ZV_FUZZ the target is a libFuzzer binary (fuzz_<name>) for `./test --fuzz`.
# Otherwise it is linked to a small driver that replays the seed corpus as a CTest test.
function(zv_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCE})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  zv_warnings(${target})
  if(ZV_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  add_test(NAME ${target}_corpus COMMAND ${target} ${ARG_CORPUS})
  set_property(GLOBAL APPEND PROPERTY ZV_FUZZERS "${target}|${ARG_CORPUS}")
endfunction()

# Adds every sub-folder of the current folder. Each must have a CMakeLists.txt:
# a folder without one stops the configuration instead of silently leaving its
# code and tests out of the build.
function(zv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child})
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${child} has no CMakeLists.txt")
    endif()
    add_subdirectory(${child})
  endforeach()
endfunction()

# zv_add_qt_library(name SOURCES ... [DEPS ...]): a library of the terminal
# program's windows, with Qt's meta-object compiler run on its headers.
function(zv_add_qt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  zv_add_library(${name} SOURCES ${ARG_SOURCES} DEPS Qt6::Widgets ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# zv_add_qt_test(name SOURCES ... [DEPS ...] [ENV ...]): a Qt Test program
# (QTEST_MAIN) run by CTest on the offscreen platform with a private runtime
# folder and profile.
function(zv_add_qt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Widgets Qt6::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  zv_warnings(${name})
  set(runtime ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${runtime}/run ${runtime}/config ${runtime}/data)
  file(CHMOD ${runtime}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS gui ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime}/run;XDG_CONFIG_HOME=${runtime}/config;XDG_DATA_HOME=${runtime}/data;ZV_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENV}")
endfunction()
