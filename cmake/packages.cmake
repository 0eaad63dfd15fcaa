# The names of what ships, from the product facts (product_facts.cmake).
string(REPLACE " " "-" package_base "${LUMEO_PRODUCT_NAME}-${LUMEO_VERSION_STRING}")
set(LUMEO_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
# Where the build draws the editor pictures that the bundle's Snapshots are copied from.
set(LUMEO_SNAPSHOT_DIR ${CMAKE_BINARY_DIR}/snapshots)
if(WIN32)
  set(LUMEO_ARCHIVE ${LUMEO_DIST_DIR}/${package_base}-windows-x64.zip)
  set(LUMEO_INSTALLER ${LUMEO_DIST_DIR}/${package_base}-windows-x64-setup.exe)
  set(LUMEO_DEBUG_INFO ${LUMEO_DIST_DIR}/${package_base}-windows-x64.debug)
  # What makensis builds the installer from, and the README and the licence that archive and
  # installer carry.
  set(LUMEO_INSTALLER_FACTS ${CMAKE_BINARY_DIR}/packaging/windows-installer-facts.nsh)
  set(LUMEO_WINDOWS_DOCUMENTS "${CMAKE_BINARY_DIR}/packaging/${LUMEO_PRODUCT_NAME} README.txt"
                              "${CMAKE_BINARY_DIR}/packaging/${LUMEO_PRODUCT_NAME} Licence.txt")
else()
  set(LUMEO_ARCHIVE ${LUMEO_DIST_DIR}/${package_base}-linux-x86_64.tar.gz)
  set(LUMEO_DEBUG_INFO ${LUMEO_DIST_DIR}/${package_base}-linux-x86_64.debug)
  string(TOLOWER "${LUMEO_PRODUCT_NAME}" LUMEO_DEB_PACKAGE)
  string(REPLACE " " "-" LUMEO_DEB_PACKAGE "${LUMEO_DEB_PACKAGE}")
  set(LUMEO_DEB ${LUMEO_DIST_DIR}/${LUMEO_DEB_PACKAGE}_${LUMEO_VERSION_STRING}_amd64.deb)
endif()
# Packages of another version left from earlier builds must not be shipped with these.
file(GLOB stale_packages ${LUMEO_DIST_DIR}/*)
list(REMOVE_ITEM stale_packages ${LUMEO_DIST_DIR}/updates ${LUMEO_ARCHIVE} ${LUMEO_INSTALLER} ${LUMEO_DEBUG_INFO} ${LUMEO_DEB})
if(stale_packages)
  file(REMOVE ${stale_packages})
endif()
