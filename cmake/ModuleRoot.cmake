# ym_module_include_root(TARGET FOLDER)
# Gives a module folder of the project (ui, core, app) an include root of its own, so that
# `#include "core/X.h"` works for the target and its users while the rest of the project
# root stays out of reach. The root is a folder in the build tree that holds only a link
# named FOLDER to the source folder.
function(ym_module_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/module-roots/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
