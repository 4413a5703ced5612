# Shared build helpers. Every folder under Sources/ is one static library whose sources are
# the .cpp/.h files of that folder (subfolders are picked up too), so adding a class needs no
# edit of a CMake file.

set(XS_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# AUTOMOC runs again whenever a file joins or leaves a target. Its step is redone only when a
# file it read last time changes, so a class in a new header would otherwise go without its moc
# code in an incremental build (an undefined vtable at link time). The list of the target's files
# is kept beside it; when it changes, the step's stamp is removed and the build redoes the step.
function(xs_autogen_follows_files target)
  string(REPLACE ";" "\n" content "${ARGN}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${content}\n")
    file(WRITE ${list_file} "${content}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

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
  xs_autogen_follows_files(${target} ${sources})
endfunction()

# xs_test(<name> [DEPS <targets>...] [LABELS <labels>...] [PROPERTIES <ctest properties>...])
# One test executable from the .cpp files of the current folder plus the shared test main.
# Each test case runs as its own ctest entry on the offscreen platform.
function(xs_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;SOURCES;PROPERTIES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  xs_autogen_follows_files(${name} ${sources} ${headers})
  target_compile_options(${name} PRIVATE ${XS_WARNINGS})
  target_link_libraries(${name} PRIVATE xs_testmain ${ARG_DEPS})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${ARG_PROPERTIES})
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
