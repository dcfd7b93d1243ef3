# What `cmake --install` puts under the prefix: the header, the shared
# library, the Java classes, a pkg-config file, a CMake package (vkl::vkl)
# and the simulated servers' interfaces file, so that ORVANE=<prefix>/share/vkl
# reaches them from an installed program.
include(CMakePackageConfigHelpers)

set(VKL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vkl)

install(TARGETS vkl EXPORT vklTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/vkl.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/sim/interfaces DESTINATION ${CMAKE_INSTALL_DATADIR}/vkl)
if(TARGET vkl_jar)
  install_jar(vkl_jar DESTINATION ${CMAKE_INSTALL_DATADIR}/java)
endif()

install(EXPORT vklTargets NAMESPACE vkl:: DESTINATION ${VKL_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/vklConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/vklConfig.cmake
                              INSTALL_DESTINATION ${VKL_INSTALL_CMAKEDIR}
                              PATH_VARS CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/vklConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/vklConfig.cmake ${CMAKE_BINARY_DIR}/vklConfigVersion.cmake
        DESTINATION ${VKL_INSTALL_CMAKEDIR})

# The pkg-config file finds the prefix from its own place, so an install
# under any --prefix (or moved afterwards) stays correct.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "vkl.pc needs CMAKE_INSTALL_LIBDIR relative to the prefix")
endif()
file(RELATIVE_PATH VKL_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" VKL_PC_TO_PREFIX "${VKL_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/vkl.pc.in ${CMAKE_BINARY_DIR}/vkl.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vkl.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
