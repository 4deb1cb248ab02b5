# The page's package carries the program's version: package.json and its lock file agree with the
# CMake project's version.
#   cmake -DVERSION=x.y.z -DSOURCE_DIR=... -P version_check.cmake
foreach(file package.json package-lock.json)
  file(READ "${SOURCE_DIR}/${file}" text)
  string(JSON found ERROR_VARIABLE problem GET "${text}" version)
  if(problem)
    message(FATAL_ERROR "${file}: no version (${problem})")
  elseif(NOT found STREQUAL VERSION)
    message(FATAL_ERROR "${file} says version ${found}; the program is ${VERSION}")
  endif()
  message(STATUS "${file}: ${found}")
endforeach()
