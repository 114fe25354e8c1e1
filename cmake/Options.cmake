# What a build includes and how it is instrumented.
include(CMakeDependentOption)

option(ULMIRA_BUILD_TESTS "Build the tests (CTest runs them)" ON)
# The server benchmark runs the server through the tests' support library.
cmake_dependent_option(ULMIRA_BUILD_BENCHMARKS "Build the benchmarks in bench/" ON "ULMIRA_BUILD_TESTS" OFF)
set(ULMIRA_SANITIZE "" CACHE STRING
  "Sanitizers for every target, as -fsanitize takes them (e.g. address,undefined); empty for none")

if(ULMIRA_SANITIZE)
  add_compile_options(-fsanitize=${ULMIRA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ULMIRA_SANITIZE})
endif()

# libFuzzer targets in fuzz/ (clang only). Everything the tree builds gets the
# fuzzer's coverage hooks and the address and undefined-behaviour checks; build
# the `fuzzers` target alone, in a tree of its own.
option(ULMIRA_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)
if(ULMIRA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ULMIRA_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# mold links the large test programs in a tenth of the time of the default
# linker; script/bootstrap installs it, and without it the default one links.
option(ULMIRA_LINK_WITH_MOLD "Link with mold when it is installed" ON)
if(ULMIRA_LINK_WITH_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold ULMIRA_HAVE_MOLD)
  if(ULMIRA_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
