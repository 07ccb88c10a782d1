# Warnings on for our own targets; Qt's and GoogleTest's headers come in as system headers.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)
option(YM_WERROR "Treat warnings as errors" ON)
if(YM_WERROR)
  add_compile_options(-Werror)
endif()
