# Warnings on for our own targets; Qt's and GoogleTest's headers come in as system headers.
# g++ alone knows the local-only form of -Wshadow (clang's plain -Wshadow also flags members).
set(ym_shadow "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ym_shadow -Wshadow=local)
endif()
add_compile_options(-Wall -Wextra -Wpedantic ${ym_shadow} -Wnon-virtual-dtor -Wno-missing-field-initializers)
option(YM_WERROR "Treat warnings as errors" ON)
if(YM_WERROR)
  add_compile_options(-Werror)
endif()
