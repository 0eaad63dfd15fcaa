# Linux release builds are compiled with debug information, which the shipped module does not
# carry: lumeo_separate_debug_info moves it into a file of its own that crash reports are read with.
if(NOT WIN32 AND CMAKE_BUILD_TYPE STREQUAL Release)
  add_compile_options(-g)
endif()

# Strips TARGET after each link as Debian's packaging helpers do, keeping its debug information in
# DEBUG_FILE, to which the module links by name and checksum (.gnu_debuglink).
function(lumeo_separate_debug_info target debug_file)
  if(WIN32 OR NOT CMAKE_BUILD_TYPE STREQUAL Release)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND objcopy --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND objcopy --strip-unneeded --remove-section=.comment --remove-section=.note
            --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${target}>
    COMMENT "Stripping the module, its debug information kept in ${debug_file}"
    VERBATIM)
endfunction()
