# Assets the build makes rather than the tree holding them: the Chinese font,
# cut to the characters the game shows, and the synthesised sounds.
#
# Included by the top CMakeLists.txt. Defines the target jx_assets (part of
# ALL), which writes into ${JX_GEN_ASSET_DIR}:
#   fonts/jiangxin-sc.ttf   the Simplified Chinese face, subset
#   fonts/LICENSE-font.txt  the font's licence, which must travel with it
#   audio/NAME.wav          one file per sound; NAME is the clip name
# The engine looks the files up there by those names.

if(NOT DEFINED JX_GEN_ASSET_DIR)
  set(JX_GEN_ASSET_DIR "${CMAKE_BINARY_DIR}/assets")
endif()
get_filename_component(_jx_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The scripts need Debian's Python, which has fontTools; a Python put first on
# PATH by a version manager may not.
find_program(JX_ASSET_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(JX_ASSET_PYTHON NAMES python3)
find_program(JX_PYFTSUBSET NAMES pyftsubset PATHS /usr/bin NO_DEFAULT_PATH)
find_program(JX_PYFTSUBSET NAMES pyftsubset)
set(JX_CJK_FONT "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
    CACHE FILEPATH "The CJK font collection the game's font is cut from")
# Face 2 of the collection is the Simplified Chinese one; face 0 is Japanese,
# whose shapes differ for many characters.
set(JX_CJK_FONT_NUMBER 2 CACHE STRING "Face of JX_CJK_FONT to use (Simplified Chinese)")

if(NOT JX_ASSET_PYTHON OR NOT JX_PYFTSUBSET OR NOT EXISTS "${JX_CJK_FONT}")
  message(FATAL_ERROR
    "The game's assets need python3, pyftsubset and ${JX_CJK_FONT}; "
    "run scripts/install-deps.sh (packages python3 fonttools fonts-noto-cjk).")
endif()

set(_jx_tools "${_jx_root}/tools")
set(_jx_work "${CMAKE_BINARY_DIR}/jx_assets")

# --- the font -------------------------------------------------------------
# Every file that may hold text the player sees. A new file is picked up at
# the next build (CONFIGURE_DEPENDS); a changed file re-runs the subsetter,
# which only cuts the font again when the set of characters changed.
file(GLOB_RECURSE _jx_text_files CONFIGURE_DEPENDS
  "${_jx_root}/game/*.h" "${_jx_root}/game/*.cpp"
  "${_jx_root}/engine/*.h" "${_jx_root}/engine/*.cpp"
  "${_jx_root}/app/*.h" "${_jx_root}/app/*.cpp"
  "${_jx_root}/assets/*.json")
list(SORT _jx_text_files)
list(JOIN _jx_text_files "\n" _jx_text_list)
# The list is only rewritten when it changed, so the font is not remade just
# because CMake ran again.
set(_jx_list_file "${_jx_work}/font-sources.txt")
set(_jx_old_list "")
if(EXISTS "${_jx_list_file}")
  file(READ "${_jx_list_file}" _jx_old_list)
endif()
if(NOT _jx_old_list STREQUAL "${_jx_text_list}\n")
  file(WRITE "${_jx_list_file}" "${_jx_text_list}\n")
endif()

set(_jx_font "${JX_GEN_ASSET_DIR}/fonts/jiangxin-sc.ttf")
add_custom_command(
  OUTPUT "${_jx_font}"
  COMMAND "${JX_ASSET_PYTHON}" "${_jx_tools}/subset_font.py"
          --font "${JX_CJK_FONT}" --font-number ${JX_CJK_FONT_NUMBER}
          --pyftsubset "${JX_PYFTSUBSET}"
          --files-from "${_jx_list_file}"
          --out "${_jx_font}"
          --record "${_jx_work}/font-chars.txt"
  DEPENDS "${_jx_tools}/subset_font.py" "${_jx_list_file}" "${JX_CJK_FONT}"
          ${_jx_text_files}
  COMMENT "Cutting the Chinese font to the game's characters"
  VERBATIM)

# The font's licence (SIL Open Font License) asks that it go with the font.
set(_jx_font_licence_src "/usr/share/doc/fonts-noto-cjk/copyright")
set(_jx_font_outputs "${_jx_font}")
if(EXISTS "${_jx_font_licence_src}")
  set(_jx_font_licence "${JX_GEN_ASSET_DIR}/fonts/LICENSE-font.txt")
  add_custom_command(
    OUTPUT "${_jx_font_licence}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_jx_font_licence_src}" "${_jx_font_licence}"
    DEPENDS "${_jx_font_licence_src}"
    VERBATIM)
  list(APPEND _jx_font_outputs "${_jx_font_licence}")
endif()

# --- the sounds -----------------------------------------------------------
# The clip names come from the sound maker itself, so adding a clip there is
# all it takes; editing the script makes CMake ask it again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_jx_tools}/make_sounds.py")
execute_process(
  COMMAND "${JX_ASSET_PYTHON}" "${_jx_tools}/make_sounds.py" --list
  OUTPUT_VARIABLE _jx_clips
  RESULT_VARIABLE _jx_clips_status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _jx_clips_status EQUAL 0 OR _jx_clips STREQUAL "")
  message(FATAL_ERROR "tools/make_sounds.py --list failed (${_jx_clips_status})")
endif()
string(REPLACE "\n" ";" _jx_clips "${_jx_clips}")

set(_jx_sound_outputs "")
# One command per clip, so a parallel build makes them side by side.
foreach(_jx_clip IN LISTS _jx_clips)
  if(_jx_clip MATCHES "_bgm$")
    # Music loops: synthesised to WAV in the work folder, shipped as Ogg Vorbis
    # (about a tenth of the size). Effects stay WAV: small, and ready at once.
    set(_jx_wav "${_jx_work}/wav/${_jx_clip}.wav")
    set(_jx_ogg "${JX_GEN_ASSET_DIR}/audio/${_jx_clip}.ogg")
    add_custom_command(
      OUTPUT "${_jx_ogg}"
      COMMAND "${JX_ASSET_PYTHON}" "${_jx_tools}/make_sounds.py" --out "${_jx_work}/wav" "${_jx_clip}"
      COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
              $<TARGET_FILE:jiangxin-oggenc> "${_jx_wav}" "${_jx_ogg}" 0.3
      DEPENDS "${_jx_tools}/make_sounds.py" jiangxin-oggenc
      COMMENT "Synthesising and encoding music ${_jx_clip}"
      VERBATIM)
    list(APPEND _jx_sound_outputs "${_jx_ogg}")
  else()
    set(_jx_wav "${JX_GEN_ASSET_DIR}/audio/${_jx_clip}.wav")
    add_custom_command(
      OUTPUT "${_jx_wav}"
      COMMAND "${JX_ASSET_PYTHON}" "${_jx_tools}/make_sounds.py"
              --out "${JX_GEN_ASSET_DIR}/audio" "${_jx_clip}"
      DEPENDS "${_jx_tools}/make_sounds.py"
      COMMENT "Synthesising sound ${_jx_clip}"
      VERBATIM)
    list(APPEND _jx_sound_outputs "${_jx_wav}")
  endif()
endforeach()

add_custom_target(jx_assets ALL DEPENDS ${_jx_font_outputs} ${_jx_sound_outputs})
