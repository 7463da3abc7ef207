# The build.layering test: fails when a source includes a header of a higher layer.
if(ORCHELIN_TESTS)
  add_test(NAME build.layering
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
endif()

# The check itself, on a small tree: a core source and a model source that include the widget kit
# and a widget source that includes the model are refused; application and gui sources may use it.
if(ORCHELIN_TESTS)
  add_test(NAME build.layering.widgets
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}/cmake/tests/layering -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
  set_tests_properties(build.layering.widgets PROPERTIES PASS_REGULAR_EXPRESSION
    "LAYERING: src/os/Core.cpp \\(core\\) includes nimbet_widgets/Widget.h \\(widgets\\).*LAYERING: src/nimbet_widgets/Widget.cpp \\(widgets\\) includes model/Model.h \\(model\\).*LAYERING: model/Model.cpp \\(model\\) includes nimbet_widgets/Widget.h \\(widgets\\).*3 include\\(s\\) cross the layers")
endif()
