# The WebAssembly build's side of the shared settings (included when EMSCRIPTEN): the C
# libraries come from scripts/web-deps' prefix, the header-only ones (glm, nlohmann-json, stb)
# from the Debian packages the native build uses, exposed under the names the folders look for.

if(NOT RG_WEB_PREFIX OR NOT EXISTS ${RG_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "RG_WEB_PREFIX must name the libraries scripts/web-deps built "
                      "(`make web` does both)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${RG_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${RG_WEB_PREFIX})

set(rg_host ${CMAKE_BINARY_DIR}/host-headers)
# Rewrites a generated file only when its text changes, so a new configure rebuilds nothing.
function(rg_write path)
  string(CONCAT text ${ARGN})
  file(WRITE ${path}.new "${text}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()
file(MAKE_DIRECTORY ${rg_host}/include ${rg_host}/pkgconfig ${rg_host}/glm ${rg_host}/nlohmann_json)
foreach(dir glm nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/bootstrap")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${rg_host}/include/${dir} SYMBOLIC)
endforeach()
foreach(pair "glm;glm::glm" "nlohmann_json;nlohmann_json::nlohmann_json")
  list(GET pair 0 pkg)
  list(GET pair 1 target)
  rg_write(${rg_host}/${pkg}/${pkg}Config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${rg_host}/include)\n"
       "endif()\n")
  set(${pkg}_DIR ${rg_host}/${pkg} CACHE PATH "" FORCE)
endforeach()
# GL comes with Emscripten; SDL2_mixer installs no .pc of its own. It is linked by full path:
# a plain -lSDL2_mixer would make emcc fetch its port.
# Debian's libstb is a native library: the two parts the game uses are compiled here.
rg_write(${rg_host}/stb.c "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
if(NOT EXISTS ${rg_host}/libstb.a OR ${rg_host}/stb.c IS_NEWER_THAN ${rg_host}/libstb.a)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -O2 -isystem ${rg_host}/include/stb -c stb.c -o stb.o
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${rg_host})
  execute_process(COMMAND ${CMAKE_AR} rcs libstb.a stb.o COMMAND_ERROR_IS_FATAL ANY
                  WORKING_DIRECTORY ${rg_host})
endif()
rg_write(${rg_host}/pkgconfig/stb.pc
     "Name: stb\nDescription: stb\nVersion: 0\nCflags: -isystem ${rg_host}/include/stb\n"
     "Libs: ${rg_host}/libstb.a\n")
rg_write(${rg_host}/pkgconfig/glesv2.pc "Name: glesv2\nDescription: WebGL 2\nVersion: 3.0\n")
rg_write(${rg_host}/pkgconfig/SDL2_mixer.pc
     "Name: SDL2_mixer\nDescription: SDL2_mixer\nVersion: 2.6\nRequires: sdl2\n"
     "Cflags: -I${RG_WEB_PREFIX}/include/SDL2\nLibs: ${RG_WEB_PREFIX}/lib/libSDL2_mixer.a\n")
set(ENV{PKG_CONFIG_LIBDIR} ${RG_WEB_PREFIX}/lib/pkgconfig:${rg_host}/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The code relies on exceptions; Emscripten leaves them off by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
