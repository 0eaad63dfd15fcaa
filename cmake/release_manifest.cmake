# The update manifests a release publishes, made from the same facts the update check is built
# with: the product id, version and release sequence (source/product/product.h) and the oldest
# system the module runs on.

# Windows clients read the shared manifest, every other system one of its own folder (as the
# update check's request path says).
if(WIN32)
  set(LUMEO_MANIFEST_OS windows)
  set(LUMEO_MANIFEST_PATH updates/v1/${LUMEO_PRODUCT_ID}.json)
  # The Windows the build targets (_WIN32_WINNT 0x0A00).
  set(LUMEO_MIN_OS 10.0.0)
else()
  set(LUMEO_MANIFEST_OS linux)
  set(LUMEO_MANIFEST_PATH updates/v1/linux/${LUMEO_PRODUCT_ID}.json)
  # The kernel the C library the module links with asks for, from its ABI note. A build in the
  # Debian 11 root (scripts/build-bullseye.sh) names its C library by its path inside that root.
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libc.so.6
                  OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(libc "$ENV{LUMEO_BULLSEYE_ROOT}${libc}")
  execute_process(COMMAND readelf -n ${libc} OUTPUT_VARIABLE libc_notes)
  if(NOT libc_notes MATCHES "ABI: ([0-9]+\\.[0-9]+\\.[0-9]+)")
    message(FATAL_ERROR "No ABI note in ${libc}: cannot tell the oldest kernel the module runs on")
  endif()
  set(LUMEO_MIN_OS ${CMAKE_MATCH_1})
endif()

# lumeo_release_manifest(OUTPUT VERSION SEQUENCE): the manifest listing that one release of this
# platform's build.
function(lumeo_release_manifest output version sequence)
  set(generator ${CMAKE_SOURCE_DIR}/packaging/release_manifest.py)
  add_custom_command(OUTPUT ${output}
    COMMAND python3 ${generator} --product ${LUMEO_PRODUCT_ID} --version ${version} --sequence ${sequence}
            --os ${LUMEO_MANIFEST_OS} --min-os ${LUMEO_MIN_OS} ${output}
    DEPENDS ${generator} ${LUMEO_PRODUCT_HEADER}
    COMMENT "Writing the update manifest of ${version} (release ${sequence}) for ${LUMEO_MANIFEST_OS}"
    VERBATIM)
endfunction()
