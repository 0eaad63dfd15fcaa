# The product facts the build needs (name, vendor, version, product id, copyright, release sequence,
# web host), read from the one header that holds them for the code. The web host stays a setting,
# defaulting to it.
set(LUMEO_PRODUCT_HEADER ${CMAKE_SOURCE_DIR}/source/product/product.h)
file(STRINGS ${LUMEO_PRODUCT_HEADER} product_facts REGEX "^#define LUMEO_[A-Z_]+ (\"[^\"]*\"|[0-9]+)$")
foreach(line IN LISTS product_facts)
  if(line MATCHES "^#define (LUMEO_[A-Z_]+) \"?([^\"]*)\"?$")
    if(CMAKE_MATCH_1 STREQUAL "LUMEO_WEB_HOST")
      set(LUMEO_WEB_HOST "${CMAKE_MATCH_2}" CACHE STRING "The maker's web host (site, report page, update host)")
    else()
      set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LUMEO_PRODUCT_HEADER})
