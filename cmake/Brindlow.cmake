# Helpers shared by the folders' build files.

# brindlow_library(NAME DIR [DEPS...]): a static library of every .cpp directly in DIR.
# A folder that has no sources yet gives an interface library, so the tree builds while it grows.
function(brindlow_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
