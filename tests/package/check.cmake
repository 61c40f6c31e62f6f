# Builds the consumer project in CONSUMER_DIR against Mirdask and runs it:
#   with BUILD_DIR: installs that build into a stage under WORK_DIR, finds it with
#     find_package(Mirdask), and also runs the installed tool;
#   with SOURCE_DIR: takes that source tree in with add_subdirectory.
#   cmake [-DBUILD_DIR=... | -DSOURCE_DIR=...] -DWORK_DIR=... -DCONSUMER_DIR=... -DCONFIG=...
#         -DGENERATOR=... -DCXX=... -DCXX_FLAGS=... -P check.cmake

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
endfunction()

set(stage ${WORK_DIR}/stage)
set(consumer ${WORK_DIR}/consumer)
file(REMOVE_RECURSE ${WORK_DIR})

if(BUILD_DIR)
  run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --config ${CONFIG})
  foreach(installed bin/mirdask include/imagelayer.h include/failure.h)
    if(NOT EXISTS ${stage}/${installed})
      message(FATAL_ERROR "the install has no ${installed}")
    endif()
  endforeach()
  # Only the stage is searched for the package, so the consumer sees nothing of the source tree.
  set(mirdask -DCMAKE_PREFIX_PATH=${stage} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
else()
  set(mirdask -DMIRDASK_SOURCE=${SOURCE_DIR})
endif()

run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${consumer} -G ${GENERATOR} ${mirdask}
  -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${CXX_FLAGS})
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
run("building the consumer" ${CMAKE_COMMAND} --build ${consumer} --config ${CONFIG} --target app --parallel ${cores})

# The consumer writes and reads back a map, then reports an access out of range through the
# library's header, which is named as the library's headers always are.
find_program(app NAMES app PATHS ${consumer} ${consumer}/${CONFIG} NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${app} ${WORK_DIR}/map.pgm RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "3x1: 0 128 255\n"
   OR NOT err MATCHES "^failed assumption : Array : operator \\[\\] : out of range \\(file '\\.\\./include/array\\.h' at line [1-9][0-9]*\\)\n$")
  message(FATAL_ERROR "the consumer gave status ${status}, output \"${out}\", errors \"${err}\"")
endif()

# The installed tool runs: without options it prints its usage text and ends with status 1.
if(BUILD_DIR)
  execute_process(COMMAND ${stage}/bin/mirdask RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 1 OR NOT err MATCHES "Usage:")
    message(FATAL_ERROR "the installed tool gave status ${status}, errors \"${err}\"")
  endif()
endif()
