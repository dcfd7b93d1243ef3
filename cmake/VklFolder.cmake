# One static library per source folder, built from every .cpp in it.
#   vkl_folder(NAME <lib> DEPS <libs...> [PUBLIC_LIBS <system libs...>])
# A folder that has no sources yet becomes an interface library, so the
# build stays whole while the tree grows.
# Our own code is built warnings-clean; CI makes a warning fail the build,
# while a user's build (another compiler, another release) only shows it.
option(VKL_WERROR "Turn compiler warnings into errors (as CI builds)" OFF)
set(VKL_WARNINGS -Wall -Wextra)
if(VKL_WERROR)
  list(APPEND VKL_WARNINGS -Werror)
endif()
set(VKL_FOLDER_LIBS "" CACHE INTERNAL "")

function(vkl_folder)
  cmake_parse_arguments(F "" "NAME" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(srcs)
    add_library(${F_NAME} STATIC ${srcs})
    target_compile_options(${F_NAME} PRIVATE ${VKL_WARNINGS})
    target_include_directories(${F_NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    target_compile_definitions(${F_NAME} PUBLIC VKL_BUILDING_LIBRARY)
    target_link_libraries(${F_NAME} PUBLIC ${F_DEPS} ${F_PUBLIC_LIBS})
    set(VKL_FOLDER_LIBS ${VKL_FOLDER_LIBS} ${F_NAME} CACHE INTERNAL "")
  else()
    add_library(${F_NAME} INTERFACE)
    target_include_directories(${F_NAME} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    target_compile_definitions(${F_NAME} INTERFACE VKL_BUILDING_LIBRARY)
    target_link_libraries(${F_NAME} INTERFACE ${F_DEPS} ${F_PUBLIC_LIBS})
  endif()
endfunction()

# One test binary per tests/<folder>, each test in its own process.
#   vkl_tests(NAME <folder>_tests DEPS <libs...>)
function(vkl_tests)
  cmake_parse_arguments(T "" "NAME" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${T_NAME} ${srcs})
  target_compile_options(${T_NAME} PRIVATE ${VKL_WARNINGS})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 120
                       ENVIRONMENT "VKL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
