# The build.layering test: fails when a source includes a header of a higher layer.
if(ORCHELIN_TESTS)
  add_test(NAME build.layering
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
endif()
