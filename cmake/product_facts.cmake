# The product facts the build needs (name, vendor, version, product id, copyright, web host), read
# from the one header that holds them for the code. The web host stays a setting, defaulting to it.
file(STRINGS ${CMAKE_SOURCE_DIR}/source/module/product.h product_facts REGEX "^#define LUMEO_[A-Z_]+ \"")
foreach(line IN LISTS product_facts)
  if(line MATCHES "^#define (LUMEO_[A-Z_]+) \"([^\"]*)\"")
    if(CMAKE_MATCH_1 STREQUAL "LUMEO_WEB_HOST")
      set(LUMEO_WEB_HOST "${CMAKE_MATCH_2}" CACHE STRING "The maker's web host (site, report page, update host)")
    else()
      set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/module/product.h)
