# Cuts the game's font at build time: WenQuanYi Micro Hei reduced to the characters the game's
# texts use (every string under assets/ and every string literal under game/ and
# platform/render/) plus ASCII.
# The same step writes Fonts/code-texts.txt beside the font: the characters game code writes
# into text fields and the field names it uses, so the renderer prewarms them too.
# The collect step runs on every build (it is quick) and rewrites its list only when a
# character was added, so the subset itself is cut again only then.
#
# Defines the target `font_subset` and the variables RG_FONT_FILE (the subset font) and
# RG_BUILD_ASSETS_DIR (the build tree's assets folder, beside bin/).

include_guard(GLOBAL)

set(RG_FONT_SOURCE /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH
    "WenQuanYi Micro Hei collection (Debian fonts-wqy-microhei)")
# Debian's interpreter carries python3-fonttools; a pyenv python on PATH usually does not.
find_program(RG_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT RG_SYSTEM_PYTHON)
  find_program(RG_SYSTEM_PYTHON NAMES python3 REQUIRED)
endif()
execute_process(COMMAND ${RG_SYSTEM_PYTHON} -c "import fontTools.subset"
                RESULT_VARIABLE rg_fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(rg_fonttools_missing)
  message(FATAL_ERROR "fonttools is missing for ${RG_SYSTEM_PYTHON}: install python3-fonttools")
endif()
if(NOT EXISTS ${RG_FONT_SOURCE})
  message(FATAL_ERROR "font ${RG_FONT_SOURCE} not found: install fonts-wqy-microhei")
endif()

set(RG_BUILD_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
set(RG_FONT_FILE ${RG_BUILD_ASSETS_DIR}/Fonts/wqy-microhei-subset.ttf)
set(RG_CODE_TEXTS_FILE ${RG_BUILD_ASSETS_DIR}/Fonts/code-texts.txt)
set(rg_font_dir ${CMAKE_SOURCE_DIR}/tools/fontsubset)
set(rg_chars ${CMAKE_BINARY_DIR}/fontsubset/chars.txt)
set(rg_licence ${CMAKE_SOURCE_DIR}/assets/Fonts/LICENSE-wqy-microhei.txt)

add_custom_target(font_chars
  COMMAND ${RG_SYSTEM_PYTHON} ${rg_font_dir}/collect_chars.py --out ${rg_chars}
          --assets ${CMAKE_SOURCE_DIR}/assets --sources ${CMAKE_SOURCE_DIR}/game
          # The renderer's own run-time characters (FrameRenderer::kRuntimeCharacters).
          --sources ${CMAKE_SOURCE_DIR}/platform/render
          --tables ${CMAKE_SOURCE_DIR}/assets/Tables --code-texts ${RG_CODE_TEXTS_FILE}
  BYPRODUCTS ${rg_chars} ${RG_CODE_TEXTS_FILE}
  COMMENT "Collecting the characters of the game's texts"
  VERBATIM)

add_custom_command(
  OUTPUT ${RG_FONT_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RG_BUILD_ASSETS_DIR}/Fonts
  COMMAND ${RG_SYSTEM_PYTHON} -m fontTools.subset ${RG_FONT_SOURCE} --font-number=0
          --text-file=${rg_chars} --output-file=${RG_FONT_FILE}
          --no-hinting --notdef-outline --layout-features=* --name-IDs=* --name-languages=*
          --ignore-missing-glyphs
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${rg_licence}
          ${RG_BUILD_ASSETS_DIR}/Fonts/LICENSE-wqy-microhei.txt
  DEPENDS ${rg_chars} ${RG_FONT_SOURCE} ${rg_licence}
  COMMENT "Cutting the WenQuanYi Micro Hei subset"
  VERBATIM)

add_custom_target(font_subset ALL DEPENDS ${RG_FONT_FILE})
add_dependencies(font_subset font_chars)
