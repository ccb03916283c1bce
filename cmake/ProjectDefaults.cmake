# olv_defaults(<target> [CP932])
# Warnings, C++20 and the sanitizer flags for one of our targets. CP932 compiles
# the target's narrow string literals to cp932, the encoding of every record,
# table and text the programs exchange.
#
# OLV_FUZZ (clang only) instruments every target for libFuzzer with ASan and
# UBSan; the fuzz targets under tests/fuzz link the fuzzer's own main. clang
# has no -fexec-charset=CP932, so in a fuzz build literals stay UTF-8: system
# texts come out in the wrong encoding, which does not matter for finding
# crashes.
option(OLV_FUZZ "Build the libFuzzer targets (clang only), everything instrumented" OFF)

if(OLV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# OLV_TSAN instruments every target with ThreadSanitizer. Its runtime cannot
# share a process with AddressSanitizer's, so it stands alone.
if(OLV_TSAN)
  if(OLV_SANITIZE OR OLV_FUZZ)
    message(FATAL_ERROR "OLV_TSAN cannot be combined with OLV_SANITIZE or OLV_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(OLV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "OLV_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(olv_defaults target)
  cmake_parse_arguments(ARG "CP932" "" "" ${ARGN})
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ARG_CP932 AND NOT OLV_FUZZ)
    target_compile_options(${target} PRIVATE -fexec-charset=CP932)
  endif()
endfunction()
