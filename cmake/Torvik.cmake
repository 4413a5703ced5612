# Shared build helpers. Every folder under Sources/ is one static library whose sources are
# the .cpp/.h files of that folder (subfolders are picked up too), so adding a class needs no
# edit of a CMake file.

set(XS_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# xs_library(<target> [DEPS <targets>...] [PACKAGES <imported targets>...])
function(xs_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PACKAGES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${XS_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_PACKAGES})
  set_property(GLOBAL APPEND PROPERTY XS_ALL_LIBRARIES ${target})
endfunction()

# xs_test(<name> [DEPS <targets>...] [LABELS <labels>...])
# One test executable from the .cpp files of the current folder plus the shared test main.
# Each test case runs as its own ctest entry on the offscreen platform.
function(xs_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${XS_WARNINGS})
  target_link_libraries(${name} PRIVATE xs_testmain ${ARG_DEPS})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
    # xs_tests_<label> builds every test program of a label, so that a check can build and
    # run one label alone (scripts/checks/tsan: `threads`).
    foreach(label IN LISTS ARG_LABELS)
      if(NOT TARGET xs_tests_${label})
        add_custom_target(xs_tests_${label})
      endif()
      add_dependencies(xs_tests_${label} ${name})
    endforeach()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
