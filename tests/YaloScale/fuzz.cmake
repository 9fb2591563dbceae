# libFuzzer run over the decoder chain, built with clang when it is there.
find_program(YALO_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(NOT YALO_CLANGXX)
  message(STATUS "YaloScale: clang++ not found, decoder fuzzing is not built")
  return()
endif()

get_property(fuzz_decoder_sources GLOBAL PROPERTY YALOSCALE_DECODER_SOURCES)
get_target_property(fuzz_library_dir YaloScale SOURCE_DIR)
file(GLOB fuzz_headers CONFIGURE_DEPENDS ${fuzz_library_dir}/*.h)
get_target_property(fuzz_qt_includes Qt5::Core INTERFACE_INCLUDE_DIRECTORIES)
set(fuzz_include_flags -I${fuzz_library_dir})
foreach(dir IN LISTS fuzz_qt_includes)
  list(APPEND fuzz_include_flags -I${dir})
endforeach()

set(fuzz_program ${CMAKE_BINARY_DIR}/tests/YaloScale_fuzz_decoderchain)
set(fuzz_source ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_decoderchain.cpp)
add_custom_command(
    OUTPUT ${fuzz_program}
    COMMAND ${YALO_CLANGXX} -std=c++17 -g -O1 -fPIC
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -DYALOSCALE_LIBRARY -DQT_NO_DEBUG_OUTPUT
            ${fuzz_include_flags}
            ${fuzz_source} ${fuzz_decoder_sources}
            $<TARGET_FILE:Qt5::Core>
            -o ${fuzz_program}
    DEPENDS ${fuzz_source} ${fuzz_decoder_sources} ${fuzz_headers}
    COMMENT "Building the decoder fuzzer with clang"
    VERBATIM)
add_custom_target(YaloScale_fuzz_decoderchain_build ALL DEPENDS ${fuzz_program})

# New inputs go to the build folder; the committed seeds are only read.
set(fuzz_work ${CMAKE_BINARY_DIR}/tests/YaloScale_fuzz_corpus)
file(MAKE_DIRECTORY ${fuzz_work})
add_test(NAME YaloScale_fuzz_decoderchain
         COMMAND ${fuzz_program} -max_total_time=20 -runs=300000 -timeout=10
                 -rss_limit_mb=2048 -artifact_prefix=${CMAKE_BINARY_DIR}/tests/YaloScale_fuzz_
                 ${fuzz_work} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus)
set_tests_properties(YaloScale_fuzz_decoderchain PROPERTIES LABELS fuzz TIMEOUT 120)
