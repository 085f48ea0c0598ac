# Build rules shared by every library, package and test of the tree.
#
# Shared libraries are built with hidden visibility: what another library or program may use carries the
# library's export mark (CORVAN_RTL_API, ..., STEMWERK_API, DATUMPICK_API; one <Lib>Export.h at the top of each
# library or package), and a shared library links with no undefined symbols. Test executables are built without optimisation (-O0 -g):
# they are the slowest objects of the tree and run for seconds. Precompiled headers are made once per layer
# (corvan_layer_pch) and reused by the layer's libraries and tests.

# The layers a library can belong to, each with the external headers its precompiled header holds. "core" is
# everything but the Qt renderer, which alone may include QtGui and QtWidgets.
set(CORVAN_PCH_core
    <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QByteArray> <QtCore/QVariant>
    <QtCore/QDateTime> <QtCore/QCborValue> <QtCore/QCborMap> <QtCore/QCborArray> <QtCore/QFile>
    <QtCore/QFileInfo> <QtCore/QDir> <vector> <memory> <functional> <algorithm> <map> <cmath> <stdexcept>)
set(CORVAN_PCH_qt ${CORVAN_PCH_core} <QtGui/QKeyEvent> <QtGui/QPainter> <QtWidgets/QWidget>
    <QtWidgets/QApplication> <QtWidgets/QLineEdit> <QtWidgets/QComboBox> <QtWidgets/QPushButton>)
set(CORVAN_PCH_tests <gtest/gtest.h> <gmock/gmock.h>)
set(CORVAN_PCH_DEPS_core Qt6::Core Qt6::Core5Compat)
set(CORVAN_PCH_DEPS_qt Qt6::Core Qt6::Core5Compat Qt6::Gui Qt6::Widgets)

# Compile settings every library target of the tree gets (also the static parts of a shared library).
function(corvan_library_settings target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON
    DEFINE_SYMBOL "")
  get_target_property(_type ${target} TYPE)
  if((_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY") AND NOT CORVAN_ASAN)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# Compile settings every test executable gets. Its sources are compiled in batches of CORVAN_UNITY_BATCH files
# (a unity build: the headers they share are read once per batch), so each test file keeps its body in a namespace
# of its own (<File>Unit; an anonymous namespace does not separate two files of one batch; checks.layers rule 7).
function(corvan_test_settings target)
  target_compile_options(${target} PRIVATE -O0 -g)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(CORVAN_UNITY_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORVAN_UNITY_BATCH})
  endif()
endfunction()

# The precompiled-header targets of a layer: corvan_pch_<layer> for libraries, corvan_pch_<layer>_tests for
# test executables. Each is an object library of one empty source; its flags match those of the targets that
# reuse it, which is what the compiler requires of a precompiled header.
function(corvan_layer_pch layer)
  set(_empty ${CMAKE_BINARY_DIR}/corvan_pch_empty.cpp)
  if(NOT EXISTS ${_empty})
    file(WRITE ${_empty} "// The precompiled headers of a layer are built beside this empty source.\n")
  endif()
  add_library(corvan_pch_${layer} OBJECT ${_empty})
  corvan_library_settings(corvan_pch_${layer})
  target_link_libraries(corvan_pch_${layer} PRIVATE ${CORVAN_PCH_DEPS_${layer}})
  target_precompile_headers(corvan_pch_${layer} PRIVATE ${CORVAN_PCH_${layer}})

  add_library(corvan_pch_${layer}_tests OBJECT ${_empty})
  corvan_test_settings(corvan_pch_${layer}_tests)
  target_link_libraries(corvan_pch_${layer}_tests PRIVATE ${CORVAN_PCH_DEPS_${layer}} GTest::gtest GTest::gmock)
  target_precompile_headers(corvan_pch_${layer}_tests PRIVATE ${CORVAN_PCH_${layer}} ${CORVAN_PCH_tests})
endfunction()

# corvan_test_executable(<target> SOURCES <files...> [LAYER <layer>] [DEPS <libs...>] [LABELS <labels...>])
#
# A GoogleTest executable registered with CTest: the tests get CORVAN_SOURCE_DIR, run with
# QT_QPA_PLATFORM=offscreen and the scratch folder CORVAN_TEST_TMP, carry the given labels (the "asan" label
# marks the executables that also run under AddressSanitizer; see scripts/test.sh).
function(corvan_test_executable target)
  cmake_parse_arguments(A "" "LAYER" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT A_LAYER)
    set(A_LAYER core)
  endif()
  add_executable(${target} ${A_SOURCES})
  corvan_test_settings(${target})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # The test-support library is linked into every test executable here.
  target_link_libraries(${target} PRIVATE corvan_testkit)
  target_precompile_headers(${target} REUSE_FROM corvan_pch_${A_LAYER}_tests)
  target_compile_definitions(${target} PRIVATE CORVAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # One variable per property: the discovered tests receive the properties as a flat list, where a ";" inside
  # ENVIRONMENT would split it and shift every property after it.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testtmp)
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
             ENVIRONMENT_MODIFICATION "CORVAN_TEST_TMP=set:${CMAKE_BINARY_DIR}/testtmp")
  if(A_LABELS)
    list(APPEND _props LABELS "${A_LABELS}")
    if("asan" IN_LIST A_LABELS)
      set_property(GLOBAL APPEND PROPERTY CORVAN_ASAN_TESTS ${target})
    endif()
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${target}."
    PROPERTIES ${_props} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  corvan_real_event_tests(${target} ${A_SOURCES})
endfunction()

# The environment of a real-window test program (label "xvfb"): it starts Xvfb with openbox on a free display of its
# own in a folder under testtmp/xvfb and they stop once it has ended, so such programs run side by side; a display
# started by hand is used instead when testtmp/xvfb/display names it.
set(CORVAN_XVFB_ENV
    "CORVAN_XVFB_DIR=${CMAKE_BINARY_DIR}/testtmp/xvfb;CORVAN_XVFB_START=${CMAKE_SOURCE_DIR}/platform/qt/tests/wm/own-display.sh")

# Real-event cases that fail on the X platform under openbox (they pass offscreen): suite.case names.
set(CORVAN_XCB_NOT_YET)

# The real-event suites of a test executable (the test files that include testkit/QtRealEvents.h) run a second
# time on the xcb platform under a virtual display with openbox of their own (label "xvfb", CORVAN_XVFB_ENV
# above), as one test <target>.xcb; the offscreen run above stays.
function(corvan_real_event_tests target)
  set(_suites)
  foreach(_src ${ARGN})
    get_filename_component(_abs ${_src} ABSOLUTE)
    if(NOT _abs MATCHES "\\.cpp$")
      continue()
    endif()
    file(STRINGS ${_abs} _uses REGEX "#include \"testkit/QtRealEvents.h\"")
    if(NOT _uses)
      continue()
    endif()
    file(STRINGS ${_abs} _lines REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]+,")
    foreach(_line ${_lines})
      string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" _suite "${_line}")
      list(APPEND _suites "${_suite}.*" "*/${_suite}.*")
    endforeach()
  endforeach()
  if(NOT _suites)
    return()
  endif()
  list(REMOVE_DUPLICATES _suites)
  list(JOIN _suites ":" _filter)
  # The cases that do not pass on the X platform yet are left out of the xcb run by name (each still runs
  # offscreen); the list is in CORVAN_XCB_NOT_YET below and shrinks as they are fixed.
  set(_left_out)
  foreach(_case ${CORVAN_XCB_NOT_YET})
    string(REGEX REPLACE "\\..*" "" _case_suite "${_case}")
    if("${_case_suite}.*" IN_LIST _suites)
      list(APPEND _left_out "${_case}" "*/${_case}" "${_case}/*")
    endif()
  endforeach()
  if(_left_out)
    list(JOIN _left_out ":" _minus)
    string(APPEND _filter "-${_minus}")
  endif()
  add_test(NAME ${target}.xcb COMMAND ${target} --gtest_filter=${_filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${target}.xcb PROPERTIES LABELS xvfb
    TIMEOUT 900 ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;${CORVAN_XVFB_ENV};CORVAN_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
endfunction()

# corvan_library(<target> [STATIC] [DIRS <dirs...>] [DEPS <libs...>] [TEST_DEPS <libs...>] [LAYER <layer>]
#                [TEST_LABELS <labels...>] [OUTPUT_NAME <name>])
#
# Sources are the *.cpp/*.h files of the listed folders (default: the current folder). Tests are the *.cpp files
# in <folder>/tests of those folders, built into one GoogleTest executable <target>_tests and registered with
# CTest (see corvan_test_executable). A folder with no sources yet gives an INTERFACE library, so dependants
# configure. LAYER names the precompiled header reused (default "core").
function(corvan_library target)
  cmake_parse_arguments(A "STATIC" "OUTPUT_NAME;LAYER" "DIRS;DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT A_LAYER)
    set(A_LAYER core)
  endif()
  set(srcs)
  set(cpps)
  set(tsrcs)
  set(dirs_abs)
  # Headers are included by their path from the top of the tree ("platform/ui/Forms.h"): one include root.
  set(roots_abs ${CMAKE_SOURCE_DIR})
  foreach(d ${A_DIRS})
    get_filename_component(d ${d} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND dirs_abs ${d})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    file(GLOB c CONFIGURE_DEPENDS ${d}/*.cpp)
    file(GLOB t CONFIGURE_DEPENDS ${d}/tests/*.cpp ${d}/tests/*.h)
    list(APPEND srcs ${s})
    list(APPEND cpps ${c})
    list(APPEND tsrcs ${t})
  endforeach()
  if(NOT cpps)
    add_library(${target} INTERFACE ${srcs})
    target_include_directories(${target} INTERFACE ${roots_abs})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
    return()
  endif()
  if(A_STATIC)
    add_library(${target} STATIC ${srcs})
  else()
    add_library(${target} SHARED ${srcs})
    target_link_options(${target} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/SectionSymbols.map)
  endif()
  corvan_library_settings(${target})
  if(A_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  target_include_directories(${target} PUBLIC ${roots_abs})
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  target_precompile_headers(${target} REUSE_FROM corvan_pch_${A_LAYER})

  if(tsrcs)
    corvan_test_executable(${target}_tests SOURCES ${tsrcs} LAYER ${A_LAYER} DEPS ${target} ${A_TEST_DEPS}
                           LABELS ${A_TEST_LABELS})
  endif()
endfunction()
