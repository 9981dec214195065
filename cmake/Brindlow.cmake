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

# brindlow_require_modules(PREFIX MODULES... PACKAGES DEBIAN_PACKAGES... [OR ALTERNATIVE]):
# pkg-config modules as PkgConfig::PREFIX; when one is missing, configuring stops and names the
# Debian packages that bring them.
function(brindlow_require_modules prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OR" "PACKAGES")
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${arg_UNPARSED_ARGUMENTS})
  if(NOT ${prefix}_FOUND)
    list(JOIN arg_UNPARSED_ARGUMENTS ", " modules)
    list(JOIN arg_PACKAGES " " packages)
    set(message "Brindlow needs ${modules} (pkg-config): install the Debian packages ${packages} "
                "(scripts/setup.sh does)")
    if(arg_OR)
      string(APPEND message ", or ${arg_OR}")
    endif()
    message(FATAL_ERROR ${message})
  endif()
endfunction()
