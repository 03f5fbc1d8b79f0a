# gamedays_gzip(SOURCE OUTPUT): OUTPUT (ending in .gz) is SOURCE compressed as Debian installs
# manual pages and documents: gzip -9n, no name or time stamp, so the same text gives the same
# bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(gamedays_gzip source output)
  string(REGEX REPLACE "\\.gz$" "" uncompressed "${output}")
  get_filename_component(output_dir "${output}" DIRECTORY)
  get_filename_component(name "${uncompressed}" NAME)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${uncompressed}
    COMMAND ${GZIP_PROGRAM} -9nf ${uncompressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()
