# Character sets and national replacement: zv_charsets (standard library only).
zv_add_library(zv_charsets SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/charsets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/charset_tables_dec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/charset_tables_iso.cpp
  ${CMAKE_CURRENT_LIST_DIR}/charset_tables_pc.cpp)
