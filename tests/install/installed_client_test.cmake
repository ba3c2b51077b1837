# Installs BUILD_DIR into PREFIX, emptied first, and checks what is installed: the client in
# bin/ and nothing else, which prints its version for -v.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed: ${installed}")
endif()

file(GLOB_RECURSE files RELATIVE ${PREFIX} ${PREFIX}/*)
if(NOT files STREQUAL "bin/velmoran-client")
  message(FATAL_ERROR "installed ${files}, not bin/velmoran-client alone")
endif()

execute_process(COMMAND ${PREFIX}/bin/velmoran-client -v RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "v2.1.3\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "the installed client -v: status ${status}, out [${out}], err [${err}]")
endif()
file(REMOVE_RECURSE ${PREFIX})
