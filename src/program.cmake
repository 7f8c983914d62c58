# The program target, with its fonts beside it in res/fonts.
add_executable(orvane_pad main.cpp $<TARGET_OBJECTS:orvane_program_qml>)
target_link_libraries(orvane_pad PRIVATE orvane_screens)
set_target_properties(orvane_pad PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ORVANE_BIN_DIR}")

# Text fonts: the simplified-Chinese face of Debian's Noto Sans CJK collections, one face per file
# (registering a whole collection reads all ten faces and slows the start), named as the
# venue's fonts are, so the program's default font family is found by name. Their outlines are
# written without subroutines (the same glyphs; the face opens and loads glyphs faster).
# The icon font: built from Debian's Font Awesome with the code points the QML uses.
set(ORVANE_FONT_DIR "${ORVANE_BIN_DIR}/res/fonts")
set(ORVANE_AWESOME_TTF "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf")
set(ORVANE_ICON_SCRIPT "${PROJECT_SOURCE_DIR}/tools/fonts/make_iconfont.py")
set(ORVANE_FACE_SCRIPT "${PROJECT_SOURCE_DIR}/tools/fonts/extract_face.py")
# Debian's interpreter, which has python3-fonttools (a private Python earlier on PATH may not).
find_program(ORVANE_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ORVANE_PYTHON3 python3 REQUIRED)

set(ORVANE_FONT_FILES)
foreach(pair
    "AlibabaPuHuiTi-2-55-Regular|NotoSansCJK-Regular.ttc|Alibaba PuHuiTi 2.0 55 Regular"
    "AlibabaPuHuiTi-2-85-Bold|NotoSansCJK-Bold.ttc|Alibaba PuHuiTi 2.0 85 Bold")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 stem)
  list(GET parts 1 source)
  list(GET parts 2 family)
  add_custom_command(
    OUTPUT "${ORVANE_FONT_DIR}/${stem}.ttf"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVANE_FONT_DIR}"
    COMMAND "${ORVANE_PYTHON3}" "${ORVANE_FACE_SCRIPT}" "${ORVANE_NOTO_DIR}/${source}"
            "Noto Sans CJK SC" "${ORVANE_FONT_DIR}/${stem}.ttf" "${family}"
    DEPENDS "${ORVANE_NOTO_DIR}/${source}" "${ORVANE_FACE_SCRIPT}"
    COMMENT "Font ${stem}.ttf from ${source}"
    VERBATIM)
  list(APPEND ORVANE_FONT_FILES "${ORVANE_FONT_DIR}/${stem}.ttf")
endforeach()
# 65 Medium is the regular face under another name: written from 55 Regular, not again from the
# collection.
set(ORVANE_REGULAR_TTF "${ORVANE_FONT_DIR}/AlibabaPuHuiTi-2-55-Regular.ttf")
add_custom_command(
  OUTPUT "${ORVANE_FONT_DIR}/AlibabaPuHuiTi-2-65-Medium.ttf"
  COMMAND "${ORVANE_PYTHON3}" "${ORVANE_FACE_SCRIPT}" --rename "${ORVANE_REGULAR_TTF}"
          "${ORVANE_FONT_DIR}/AlibabaPuHuiTi-2-65-Medium.ttf" "Alibaba PuHuiTi 2.0 65 Medium"
  DEPENDS "${ORVANE_REGULAR_TTF}" "${ORVANE_FACE_SCRIPT}"
  COMMENT "Font AlibabaPuHuiTi-2-65-Medium.ttf from AlibabaPuHuiTi-2-55-Regular.ttf"
  VERBATIM)
list(APPEND ORVANE_FONT_FILES "${ORVANE_FONT_DIR}/AlibabaPuHuiTi-2-65-Medium.ttf")

add_custom_command(
  OUTPUT "${ORVANE_FONT_DIR}/iconfont.ttf"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVANE_FONT_DIR}"
  COMMAND "${ORVANE_PYTHON3}" "${ORVANE_ICON_SCRIPT}" "${ORVANE_AWESOME_TTF}"
          "${ORVANE_FONT_DIR}/iconfont.ttf"
  DEPENDS "${ORVANE_ICON_SCRIPT}" "${ORVANE_AWESOME_TTF}"
  COMMENT "Icon font iconfont.ttf from Font Awesome"
  VERBATIM)
list(APPEND ORVANE_FONT_FILES "${ORVANE_FONT_DIR}/iconfont.ttf")

add_custom_target(orvane_fonts DEPENDS ${ORVANE_FONT_FILES})
add_dependencies(orvane_pad orvane_fonts)
