# The warning bar of the project's own code (not of generated or third-party sources):
# every target defined here gets it through velmoran_own_target.
set(VELMORAN_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wnon-virtual-dtor -Wpedantic -Wimplicit-fallthrough)
if(VELMORAN_WERROR)
  list(APPEND VELMORAN_WARNING_FLAGS -Werror)
endif()

function(velmoran_own_target target)
  target_compile_options(${target} PRIVATE ${VELMORAN_WARNING_FLAGS})
endfunction()

# One library per component folder: every .cc beside the CMakeLists.txt is part of the
# library `velmoran_<name>`, every *_test.cc part of its test program. DEPS are the lower
# layers and LIBS the outside libraries of the module; TEST_DEPS are linked into its test
# program only (e.g. the in-process fake server).
function(velmoran_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  list(FILTER sources EXCLUDE REGEX "_test\\.cc$")
  foreach(excluded ${M_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  set(target velmoran_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    velmoran_own_target(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    target_link_libraries(${target} PUBLIC ${M_DEPS} ${M_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_DEPS} ${M_LIBS})
  endif()
  if(tests AND TARGET GTest::gtest_main)
    add_executable(${target}_test ${tests})
    velmoran_own_target(${target}_test)
    target_link_libraries(${target}_test PRIVATE ${target} ${M_TEST_DEPS} velmoran_test_support
                          GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${target}_test DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()
