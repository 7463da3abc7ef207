# Generates the values of this build (version, commit, build date and time) into a source file
# of the core library. The version comes from the newest "v<version>" tag of the repository,
# else from ORCHELIN_DEFAULT_VERSION. The file is regenerated when the checked-out commit
# changes, so the values always describe the build's own sources.
set(ORCHELIN_DEFAULT_VERSION "0.1.0" CACHE STRING "Version of builds made outside a tagged commit")

function(orchelin_generate_build_values output)
  set(version "${ORCHELIN_DEFAULT_VERSION}")
  set(commit "unknown")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --abbrev=0 --match "v[0-9]*"
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE tag RESULT_VARIABLE tag_result
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(tag_result EQUAL 0 AND tag MATCHES "^v([0-9].*)$")
      set(version "${CMAKE_MATCH_1}")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE head RESULT_VARIABLE head_result
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(head_result EQUAL 0)
      set(commit "${head}")
    endif()
    # Configure again when HEAD moves (a commit, a checkout or a rebase).
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE git_dir RESULT_VARIABLE dir_result
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(dir_result EQUAL 0 AND EXISTS "${git_dir}/HEAD")
      set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/HEAD")
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --symbolic-full-name HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-common-dir
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE common_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      get_filename_component(common_dir "${common_dir}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
      foreach(candidate "${git_dir}/${ref}" "${common_dir}/${ref}")
        if(ref AND EXISTS "${candidate}")
          set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${candidate}")
        endif()
      endforeach()
    endif()
  endif()
  string(TIMESTAMP month "%b" UTC)
  string(TIMESTAMP day "%d" UTC)
  string(TIMESTAMP year "%Y" UTC)
  math(EXPR day "${day}")
  set(ORCHELIN_BUILD_VERSION "${version}")
  set(ORCHELIN_BUILD_COMMIT "${commit}")
  set(ORCHELIN_BUILD_DATE "${month} ${day} ${year}")
  string(TIMESTAMP ORCHELIN_BUILD_TIME "%H:%M:%S" UTC)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildValues.cpp.in ${output} @ONLY)
endfunction()
