# Every fuzz target's entry point, linked with fuzz/replay.cpp instead of libFuzzer, runs over
# fuzz/regress/<target>/ (the seeds and every input a fuzz run found) in every run of the
# suite; targets that take modules also get every demo module as every kind.
if(NOT BW_FUZZ)
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  foreach(src ${fuzz_sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(replay_${name} ${src} ${CMAKE_SOURCE_DIR}/fuzz/replay.cpp)
    target_include_directories(replay_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    target_link_libraries(replay_${name} PRIVATE bw_driver bw_builders)
    set(inputs)
    if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/regress/${name})
      list(APPEND inputs ${CMAKE_SOURCE_DIR}/fuzz/regress/${name})
    endif()
    file(READ ${src} head LIMIT 200)
    if(head MATCHES "seeds: modules")
      list(APPEND inputs --demo-modules)
    endif()
    add_test(NAME replay_${name} COMMAND replay_${name} ${inputs})
    set_tests_properties(replay_${name} PROPERTIES LABELS modules)
  endforeach()
endif()

# Registers fuzz/run.sh as the test "fuzz" when clang++ with libFuzzer is at hand; it builds
# its own fuzz build inside this build directory and runs each target for 20 seconds.
if(BW_FUZZ OR BW_SANITIZE)
  return() # the fuzz build itself, or the sanitizer pass (the normal build runs the fuzzers)
endif()
find_program(BW_CLANGXX NAMES clang++)
if(NOT BW_CLANGXX)
  return()
endif()
if(NOT DEFINED BW_HAVE_LIBFUZZER)
  set(dir ${CMAKE_BINARY_DIR}/fuzz-check)
  file(WRITE ${dir}/check.cpp
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(
    COMMAND ${BW_CLANGXX} -std=c++20 -fsanitize=fuzzer,address,undefined ${dir}/check.cpp -o ${dir}/check
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(BW_HAVE_LIBFUZZER ON CACHE INTERNAL "clang++ links libFuzzer")
  else()
    set(BW_HAVE_LIBFUZZER OFF CACHE INTERNAL "clang++ links libFuzzer")
  endif()
endif()
if(BW_HAVE_LIBFUZZER)
  add_test(NAME fuzz COMMAND sh ${CMAKE_SOURCE_DIR}/fuzz/run.sh)
  set_tests_properties(fuzz PROPERTIES
    ENVIRONMENT "FUZZ_SECONDS=20;FUZZ_BUILD=${CMAKE_BINARY_DIR}/fuzz-build;CXX=${BW_CLANGXX}"
    TIMEOUT 900 LABELS fuzz RUN_SERIAL TRUE)
endif()
