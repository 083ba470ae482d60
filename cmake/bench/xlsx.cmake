# libxlsxwriter is only the benchmark's baseline; the application never links it.
if(TARGET xlsx_bench)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  target_link_libraries(xlsx_bench PRIVATE PkgConfig::XLSXWRITER)
endif()
