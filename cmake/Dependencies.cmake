# Third-party parts: Boost headers and GoogleTest, both from Debian packages.

# Boost: headers only. The cross compiler must not see /usr/include as a whole, so the build gets
# its own include folder that holds nothing but a link to Boost's headers.
set(TESSORN_DEPS_INCLUDE ${CMAKE_BINARY_DIR}/deps/include)
if(NOT EXISTS ${TESSORN_DEPS_INCLUDE}/boost)
  if(NOT EXISTS /usr/include/boost/version.hpp)
    message(FATAL_ERROR "Boost headers not found: install libboost-dev")
  endif()
  file(MAKE_DIRECTORY ${TESSORN_DEPS_INCLUDE})
  file(CREATE_LINK /usr/include/boost ${TESSORN_DEPS_INCLUDE}/boost SYMBOLIC)
endif()
add_library(boost_headers INTERFACE)
target_include_directories(boost_headers SYSTEM INTERFACE ${TESSORN_DEPS_INCLUDE})

# GoogleTest, built from its sources by the compiler of this build.
set(TESSORN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${TESSORN_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found: install googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TESSORN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
