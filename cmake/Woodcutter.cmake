# Shared build settings and helper functions of the Woodcutter targets.

add_library(wc_options INTERFACE)
target_compile_options(wc_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast)
if(WC_WERROR)
  target_compile_options(wc_options INTERFACE -Werror)
endif()
if(WC_SANITIZE)
  target_compile_options(wc_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(wc_options INTERFACE -fsanitize=address,undefined)
  # Line tables are all a sanitizer report needs to name the function, file and line; full debug
  # information in every test program made this tree 17 GB, enough to fill a small disk.
  target_compile_options(wc_options INTERFACE $<$<CXX_COMPILER_ID:Clang>:-gline-tables-only>)
endif()
target_include_directories(wc_options INTERFACE ${PROJECT_SOURCE_DIR})

# wc_library(NAME SOURCES... [DEPS ...])  a static library of the project.
function(wc_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC wc_options ${ARG_DEPS})
endfunction()

# wc_test(NAME SOURCES... [DEPS ...])  a GoogleTest program registered with CTest.
function(wc_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE wc_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE WC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "WC_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# wc_bench(NAME SOURCES... [DEPS ...])  a Google Benchmark program.
function(wc_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE wc_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE WC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
