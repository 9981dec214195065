# Helpers shared by the folders' build files.

# brindlow_library(NAME DIR [DEPS...]): a static library of every .cpp directly in DIR. A folder
# without sources is a mistake (a lost or moved file), so configuring stops there.
function(brindlow_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${dir} has no sources for ${name}")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
