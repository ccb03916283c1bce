# olv_defaults(<target> [CP932])
# Warnings, C++20 and the sanitizer flags for one of our targets. CP932 compiles
# the target's narrow string literals to cp932, the encoding of every record,
# table and text the programs exchange.
if(OLV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(olv_defaults target)
  cmake_parse_arguments(ARG "CP932" "" "" ${ARGN})
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ARG_CP932)
    target_compile_options(${target} PRIVATE -fexec-charset=CP932)
  endif()
endfunction()
