# Peer benchmark: the same rows written with shapelib's DBF writer (Debian
# libshp-dev). Built only when shapelib is installed.
pkg_check_modules(VELMORA_SHAPELIB IMPORTED_TARGET shapelib)
if(VELMORA_SHAPELIB_FOUND)
  add_executable(velmora_bench_dbf_shapelib ${CMAKE_CURRENT_LIST_DIR}/shapelib_bench.c)
  target_compile_options(velmora_bench_dbf_shapelib PRIVATE -Wall -Wextra)
  target_link_libraries(velmora_bench_dbf_shapelib PRIVATE PkgConfig::VELMORA_SHAPELIB)
else()
  message(STATUS "shapelib not found: the shapelib DBF benchmark is not built")
endif()
