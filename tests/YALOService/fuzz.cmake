# libFuzzer run over the request bodies of the JSON routes, built with clang
# when it is there.
find_program(YALO_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(NOT YALO_CLANGXX)
  message(STATUS "YALOService: clang++ not found, request body fuzzing is not built")
  return()
endif()

set(fuzz_core_dir ${CMAKE_SOURCE_DIR}/platform/libyalo)
set(fuzz_program ${CMAKE_BINARY_DIR}/tests/YALOService_fuzz_requestbody)
set(fuzz_source ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_requestbody.cpp)
add_custom_command(
    OUTPUT ${fuzz_program}
    COMMAND ${YALO_CLANGXX} -std=c++17 -g -O1
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            # RapidJSON 1.1 compares an empty stack's null pointer plus an
            # offset before its first allocation; harmless, and not ours.
            -fno-sanitize=pointer-overflow
            -I${fuzz_core_dir}
            ${fuzz_source} ${fuzz_core_dir}/requestbody.cpp
            -o ${fuzz_program}
    DEPENDS ${fuzz_source} ${fuzz_core_dir}/requestbody.cpp ${fuzz_core_dir}/requestbody.h
    COMMENT "Building the request body fuzzer with clang"
    VERBATIM)
add_custom_target(YALOService_fuzz_requestbody_build ALL DEPENDS ${fuzz_program})

# New inputs go to the build folder; the committed seeds are only read.
set(fuzz_work ${CMAKE_BINARY_DIR}/tests/YALOService_fuzz_corpus)
file(MAKE_DIRECTORY ${fuzz_work})
add_test(NAME YALOService_fuzz_requestbody
         COMMAND ${fuzz_program} -max_total_time=20 -runs=300000 -timeout=10 -max_len=65536
                 -rss_limit_mb=2048 -artifact_prefix=${CMAKE_BINARY_DIR}/tests/YALOService_fuzz_
                 ${fuzz_work} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus)
set_tests_properties(YALOService_fuzz_requestbody PROPERTIES LABELS fuzz TIMEOUT 120)
