# Sanitizer and fuzzing builds of the native tree (clang only; the Windows cross build has none).
#   LUMEO_SANITIZE=address,undefined   or   LUMEO_SANITIZE=thread
#   LUMEO_FUZZ=ON                      adds the libFuzzer targets of tests/fuzz
set(LUMEO_SANITIZE "" CACHE STRING "Sanitizers for the native build, as -fsanitize= takes them")
option(LUMEO_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(WIN32 OR (NOT LUMEO_SANITIZE AND NOT LUMEO_FUZZ))
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "LUMEO_SANITIZE and LUMEO_FUZZ need clang (e.g. CXX=clang++-14)")
endif()

if(LUMEO_SANITIZE)
  # Stop at the first report so that a finding fails its test.
  add_compile_options(-fsanitize=${LUMEO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${LUMEO_SANITIZE})
  if(LUMEO_SANITIZE MATCHES "thread")
    # clang 14's shared ThreadSanitizer runtime crashes at start-up here, so each program carries
    # the static one and exports it to the module it loads: the module may leave those symbols open.
    function(lumeo_module_takes_sanitizer_from_host)
      if(TARGET lumeo_module)
        target_link_options(lumeo_module PRIVATE -Wl,-z,undefs)
      endif()
    endfunction()
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumeo_module_takes_sanitizer_from_host)
  else()
    # The shared runtime: the plug-in module is linked with --no-undefined and is loaded by test
    # programs, so module and program share one runtime.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
                    OUTPUT_VARIABLE LUMEO_CLANG_RESOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan -Wl,-rpath,${LUMEO_CLANG_RESOURCE_DIR}/lib/linux)
  endif()
endif()

if(LUMEO_FUZZ)
  # Coverage for everything; only the fuzz targets themselves link libFuzzer's driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
