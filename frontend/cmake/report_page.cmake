# quarnel_report_page(VAR): generates PageFiles.java from the report page's
# files (see embed_page.cmake) and puts its path in VAR, for add_jar's sources.
function(quarnel_report_page var)
  set(page_dir "${PROJECT_SOURCE_DIR}/frontend/src/qelt/trace/report")
  file(GLOB page_files CONFIGURE_DEPENDS "${page_dir}/*.html" "${page_dir}/*.css" "${page_dir}/*.js")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/generated/qelt/trace/report/PageFiles.java")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DFILES=${page_files}"
            -P "${PROJECT_SOURCE_DIR}/frontend/cmake/embed_page.cmake"
    DEPENDS ${page_files} "${PROJECT_SOURCE_DIR}/frontend/cmake/embed_page.cmake"
    COMMENT "Embedding the report page's files"
    VERBATIM)
  set(${var} "${output}" PARENT_SCOPE)
endfunction()
