# Builds the consumer project in CONSUMER_DIR against Mirdask and runs it:
#   with BUILD_DIR: installs that build into a stage under WORK_DIR, checks that the headers of
#     HEADERS_DIR are all there, in include/mirdask/ alone, finds the stage with
#     find_package(Mirdask), and also runs the installed tool;
#   with SOURCE_DIR: takes that source tree in with add_subdirectory, and checks that the
#     consumer's own install holds the consumer's program alone, and Mirdask's files as well when
#     the consumer asks for them with MIRDASK_INSTALL.
#   cmake [-DBUILD_DIR=... | -DSOURCE_DIR=...] -DHEADERS_DIR=... -DWORK_DIR=... -DCONSUMER_DIR=...
#         -DCONFIG=... -DGENERATOR=... -DCXX=... -DCXX_FLAGS=... -P check.cmake

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
endfunction()

# Fails unless each path, relative to dir, names a file: in that folder or in one below it.
function(expect_installed dir)
  foreach(pattern ${ARGN})
    file(GLOB_RECURSE found ${dir}/${pattern})
    if(NOT found)
      message(FATAL_ERROR "the install in ${dir} has no ${pattern}")
    endif()
  endforeach()
endfunction()

set(stage ${WORK_DIR}/stage)
set(consumer ${WORK_DIR}/consumer)
file(REMOVE_RECURSE ${WORK_DIR})

if(BUILD_DIR)
  run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --config ${CONFIG})
  expect_installed(${stage} bin/mirdask include/mirdask/imagelayer.h include/mirdask/failure.h)
  # The headers keep to a folder of their own: include/ holds that folder and nothing else, and the
  # folder holds each header of the source tree.
  file(GLOB in_include RELATIVE ${stage}/include ${stage}/include/*)
  if(NOT in_include STREQUAL "mirdask")
    message(FATAL_ERROR "the install's include/ holds \"${in_include}\", not the folder mirdask alone")
  endif()
  file(GLOB headers RELATIVE ${HEADERS_DIR} ${HEADERS_DIR}/*.h)
  file(GLOB installed_headers RELATIVE ${stage}/include/mirdask ${stage}/include/mirdask/*)
  if(NOT installed_headers STREQUAL headers)
    message(FATAL_ERROR "include/mirdask/ holds \"${installed_headers}\", not the headers \"${headers}\"")
  endif()
  # Only the stage is searched for the package, so the consumer sees nothing of the source tree.
  set(mirdask -DCMAKE_PREFIX_PATH=${stage} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
else()
  set(mirdask -DMIRDASK_SOURCE=${SOURCE_DIR})
endif()

run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${consumer} -G ${GENERATOR} ${mirdask}
  -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${CXX_FLAGS})
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
# All of it, so that an install holds what the consumer's build makes and nothing is missing.
run("building the consumer" ${CMAKE_COMMAND} --build ${consumer} --config ${CONFIG} --parallel ${cores})

# The consumer writes and reads back a map, then reports an access out of range through the
# library's header, which is named as the library's headers always are.
find_program(app NAMES app PATHS ${consumer} ${consumer}/${CONFIG} NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${app} ${WORK_DIR}/map.pgm RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "3x1: 0 128 255\n"
   OR NOT err MATCHES "^failed assumption : Array : operator \\[\\] : out of range \\(file '\\.\\./include/array\\.h' at line [1-9][0-9]*\\)\n$")
  message(FATAL_ERROR "the consumer gave status ${status}, output \"${out}\", errors \"${err}\"")
endif()

# The README's library example compares the sample pair and prints the quality figure that the
# tool prints for the same pair.
if(BUILD_DIR)
  set(tool ${stage}/bin/mirdask)
else()
  find_program(tool NAMES mirdask PATHS ${consumer}/mirdask ${consumer}/mirdask/${CONFIG} NO_DEFAULT_PATH REQUIRED)
endif()
find_program(compare NAMES compare PATHS ${consumer} ${consumer}/${CONFIG} NO_DEFAULT_PATH REQUIRED)
set(reference ${CONSUMER_DIR}/../../examples/astronaut.ppm)
set(compared ${CONSUMER_DIR}/../../examples/astronaut-noisy.ppm)
execute_process(COMMAND ${compare} ${reference} ${compared} ${WORK_DIR}/example.pgm RESULT_VARIABLE status
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
execute_process(COMMAND ${tool} -i1 ${reference} -i2 ${compared} -o ${WORK_DIR}/tool.pgm -dif lum OUTPUT_VARIABLE toolOut)
string(REGEX MATCH "Quality: [0-9.]+%" figure "${out}")
string(REGEX MATCH "Quality: [0-9.]+%" toolFigure "${toolOut}")
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR figure STREQUAL "" OR NOT figure STREQUAL toolFigure)
  message(FATAL_ERROR "the example gave status ${status}, \"${figure}\" against the tool's \"${toolFigure}\", errors \"${err}\"")
endif()

if(BUILD_DIR)
  # The installed tool runs: without options it prints its usage text and ends with status 1.
  execute_process(COMMAND ${stage}/bin/mirdask RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 1 OR NOT err MATCHES "Usage:")
    message(FATAL_ERROR "the installed tool gave status ${status}, errors \"${err}\"")
  endif()
else()
  # Taken in as a subdirectory, Mirdask adds nothing to the consumer's install...
  set(own ${WORK_DIR}/consumer-stage)
  run("installing the consumer" ${CMAKE_COMMAND} --install ${consumer} --prefix ${own} --config ${CONFIG})
  file(GLOB_RECURSE installed RELATIVE ${own} ${own}/*)
  if(NOT installed STREQUAL "bin/app")
    message(FATAL_ERROR "the consumer's install holds \"${installed}\", not bin/app alone")
  endif()
  # ...unless the consumer asks for it: then the tool, the library, the headers and the package go
  # in with the consumer's program.
  set(asked ${WORK_DIR}/consumer-stage-with-mirdask)
  run("configuring the consumer with MIRDASK_INSTALL" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${consumer} -DMIRDASK_INSTALL=ON)
  run("building the consumer with MIRDASK_INSTALL" ${CMAKE_COMMAND} --build ${consumer} --config ${CONFIG} --parallel ${cores})
  run("installing the consumer with MIRDASK_INSTALL" ${CMAKE_COMMAND} --install ${consumer} --prefix ${asked} --config ${CONFIG})
  expect_installed(${asked} bin/app bin/mirdask libmirdask_core.a include/mirdask/imagelayer.h MirdaskConfig.cmake)
endif()
