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
