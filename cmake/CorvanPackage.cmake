# corvan_package(<Name> [TEST_PACKAGE] [PARTS <folders...>] [SOURCES <files...>] [DEPS <libs...>]
#                [DATA_DEPS <packages...>] [TEST_DEPS <libs...>] [TEST_LABELS <labels...>] [LAYER <layer>]
#                [OUTPUT_DIRECTORY <dir>])
#
# A package is one folder and one shared library lib<Name>.so, made by one call in the folder's CMakeLists.txt.
# The top CMakeLists.txt adds every top-level folder with a CMakeLists.txt that is none of the tree's own (platform,
# controls, base, appserver, shell, testkit, checks, bench, cmake, docs, scripts, build*) in the order of the names,
# after base and controls and before appserver; a new folder re-runs CMake at the next build by itself.
#
#   - Package order: DEPS names the packages the package requires (with its other libraries). Wherever the packages'
#     server data and routines are consumed, they come in package order: a package after those it requires, ties
#     by name (corvan_package_order). A cycle of requirements is a configure error naming its packages.
#     DATA_DEPS names packages the package does not link but whose server data its own data needs (its demo rows
#     name their contragents or items): they come before it in package order as DEPS do, nothing more.
#
#   - Parts: every sub-folder with C++ sources except tests/ and server/ (or the folders given by PARTS) is an
#     object library <name>_<part> (<name> is Name in lower case) that only the package itself links; headers are
#     included by their path from the top of the tree ("base/utils/Foo.h"), the one include root. Sources in the
#     package folder itself (SOURCES, default its *.cpp) go into the library directly.
#   - The library is built with hidden visibility (corvan_library_settings): only what carries the package's
#     export mark (<package>/<Name>Export.h, e.g. base/StemwerkExport.h) is seen by other packages, so the classes other
#     packages derive from and the interfaces they query carry it. It exports "<Name>PackageName", by which the
#     loader knows a package (forms/Packages.h), finds the packages it requires in its own folder first
#     ($ORIGIN) and is built without unique symbols, so that unloading it really unloads it.
#   - Tests: the *.cpp of <part>/tests make the GoogleTest executable <name>_<part>_tests, those of tests/ make
#     <name>_tests; they link the package (never the parts) and TEST_DEPS, with the shared test support
#     (corvan_test_executable), and carry TEST_LABELS.
#   - Server side: a server/ folder beside the parts, and one in any part (<part>/server), hold the package's
#     tables, catalogue rows, field descriptions, menu nodes, rights and demo rows (their paths go to the global
#     property CORVAN_PACKAGE_SERVER_DIRS as the packages are declared; the stand-in server loads them by
#     default, in package order: docs/demo-data.md) and its server routines (*.cpp, built into the
#     stand-in server by corvan_server_routines(), never into the package's library; their tests in
#     server/tests). Server code includes only the server (checks/check_layers.sh).
#   - New part and server folders and files are found by CONFIGURE_DEPENDS globs: the next build re-runs CMake.
#   - OUTPUT_DIRECTORY: where the library goes (default: the executables' folder, where the client looks for its
#     packages). Packages made only for tests go elsewhere, so the client never loads them.
#   - TEST_PACKAGE: a package made only for tests. Its library goes to <build>/test-packages (unless
#     OUTPUT_DIRECTORY says otherwise), so the client never loads it; its server data folders go to the global
#     property CORVAN_TEST_PACKAGE_SERVER_DIRS instead of the default demo database's. Its tests get
#     CORVAN_TEST_SERVER_DIRS (the folders a server for them loads, ':'-separated: the default ones and those of
#     the package and of the test packages it requires, in package order); those of its parts and tests/ also
#     depend on the server program and get CORVAN_APPSERVER_EXE. Its server routines are built into the server
#     and registered always, like any package's: every server has them, on the demo database too, where their
#     tables are missing (a call fails there, so a test package's routine checks for its tables), and a routine
#     name of a test package that another package registers too stops every database from opening
#     (docs/appserver.md, "Server routines").
function(corvan_package name)
  cmake_parse_arguments(A "TEST_PACKAGE" "LAYER;OUTPUT_DIRECTORY" "PARTS;SOURCES;DEPS;DATA_DEPS;TEST_DEPS;TEST_LABELS"
                        ${ARGN})
  if(NOT A_LAYER)
    set(A_LAYER core)
  endif()
  if(A_TEST_PACKAGE AND NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-packages)
  endif()
  string(TOLOWER ${name} lname)
  set(root ${CMAKE_CURRENT_SOURCE_DIR})
  # The package, the packages it requires (its DEPS that are packages, filtered where the order is made), those
  # whose data comes before its own (DATA_DEPS) and its kind, for corvan_package_order and the consumers of the
  # server lists.
  set_property(GLOBAL APPEND PROPERTY CORVAN_PACKAGES ${name})
  set_property(GLOBAL PROPERTY CORVAN_PACKAGE_DEPS_${name} ${A_DEPS})
  set_property(GLOBAL PROPERTY CORVAN_PACKAGE_DATA_DEPS_${name} ${A_DATA_DEPS})
  set_property(GLOBAL PROPERTY CORVAN_PACKAGE_IS_TEST_${name} ${A_TEST_PACKAGE})
  set_property(GLOBAL PROPERTY CORVAN_PACKAGE_SERVER_DIRS_${name})
  set_property(GLOBAL PROPERTY CORVAN_PACKAGE_TEST_TARGETS_${name})

  if(NOT A_PARTS)
    # CONFIGURE_DEPENDS: a new part folder (or one emptied of sources) re-runs CMake at the next build by itself.
    file(GLOB _part_sources CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*/*.cpp)
    foreach(f ${_part_sources})
      get_filename_component(e ${f} DIRECTORY)
      if(NOT e STREQUAL "tests" AND NOT e STREQUAL "server")
        list(APPEND A_PARTS ${e})
      endif()
    endforeach()
    if(A_PARTS)
      list(REMOVE_DUPLICATES A_PARTS)
      list(SORT A_PARTS)
    endif()
  endif()
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h)
  endif()

  # The function by which the loader recognises the package.
  set(_marker ${CMAKE_CURRENT_BINARY_DIR}/${name}Package.cpp)
  set(_text "// Generated by corvan_package(): the loader recognises the package by this function.\nextern \"C\" __attribute__((visibility(\"default\"))) const char *${name}PackageName() { return \"${name}\"; }\n")
  if(EXISTS ${_marker})
    file(READ ${_marker} _old)
  endif()
  if(NOT _old STREQUAL _text)
    file(WRITE ${_marker} "${_text}")
  endif()

  set(_objs)
  set(_parts)
  foreach(p ${A_PARTS})
    set(pt ${lname}_${p})
    file(GLOB _s CONFIGURE_DEPENDS ${root}/${p}/*.cpp ${root}/${p}/*.h)
    add_library(${pt} OBJECT ${_s})
    corvan_library_settings(${pt})
    corvan_package_compile_settings(${pt})
    target_include_directories(${pt} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${pt} PUBLIC ${A_DEPS})
    target_precompile_headers(${pt} REUSE_FROM corvan_pch_${A_LAYER})
    list(APPEND _objs $<TARGET_OBJECTS:${pt}>)
    list(APPEND _parts ${pt})
  endforeach()

  add_library(${name} SHARED ${A_SOURCES} ${_marker} ${_objs})
  target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/SectionSymbols.map)
  corvan_library_settings(${name})
  corvan_package_compile_settings(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_precompile_headers(${name} REUSE_FROM corvan_pch_${A_LAYER})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN;${CMAKE_BINARY_DIR}/bin" INSTALL_RPATH "$ORIGIN")
  if(A_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
  endif()

  # Tests: one executable per part, and one for the package folder's own tests/.
  foreach(p ${A_PARTS} .)
    file(GLOB _t CONFIGURE_DEPENDS ${root}/${p}/tests/*.cpp ${root}/${p}/tests/*.h)
    if(NOT _t)
      continue()
    endif()
    if(p STREQUAL ".")
      set(tt ${lname}_tests)
    else()
      set(tt ${lname}_${p}_tests)
    endif()
    corvan_test_executable(${tt} SOURCES ${_t} LAYER ${A_LAYER} DEPS ${name} ${A_TEST_DEPS} LABELS ${A_TEST_LABELS})
    # The tests may start the server program beside them (testkit/ServerProgramFixture.h).
    add_dependencies(${tt} appserver)
    if(A_TEST_PACKAGE)
      # A test package's tests start it with the package's server folders (CORVAN_TEST_SERVER_DIRS is set
      # once every package is declared: corvan_package_server_dirs_define).
      target_compile_definitions(${tt} PRIVATE CORVAN_APPSERVER_EXE="$<TARGET_FILE:appserver>")
      set_property(GLOBAL APPEND PROPERTY CORVAN_PACKAGE_TEST_TARGETS_${name} ${tt})
    endif()
  endforeach()

  # Server side: the package's server/ folder first, then those of its parts (<part>/server) in the order of
  # their names. Data (*.sql, *.json) is loaded by the stand-in server; routines (*.cpp) are built into it;
  # tests (server/tests/*.cpp) make <name>[_<part>]_server_tests. The globs re-run CMake at the next build when a
  # file or folder comes or goes.
  file(GLOB _server_files CONFIGURE_DEPENDS RELATIVE ${root} ${root}/server/* ${root}/*/server/*
       ${root}/server/tests/*.cpp ${root}/*/server/tests/*.cpp)
  set(_server_folders)
  foreach(f ${_server_files})
    if(NOT IS_DIRECTORY ${root}/${f})
      get_filename_component(d ${f} DIRECTORY)
      if(NOT d MATCHES "/tests$|^tests/")
        list(APPEND _server_folders ${d})
      endif()
    endif()
  endforeach()
  if(_server_folders)
    list(REMOVE_DUPLICATES _server_folders)
    list(SORT _server_folders)
    list(REMOVE_ITEM _server_folders server)
    if(IS_DIRECTORY ${root}/server)
      list(PREPEND _server_folders server)
    endif()
  endif()
  foreach(sf ${_server_folders})
    file(GLOB _data ${root}/${sf}/*.sql ${root}/${sf}/*.json)
    if(_data)
      set_property(GLOBAL APPEND PROPERTY CORVAN_PACKAGE_SERVER_DIRS_${name} ${root}/${sf})
      if(A_TEST_PACKAGE)
        set_property(GLOBAL APPEND PROPERTY CORVAN_TEST_PACKAGE_SERVER_DIRS ${root}/${sf})
      else()
        set_property(GLOBAL APPEND PROPERTY CORVAN_PACKAGE_SERVER_DIRS ${root}/${sf})
      endif()
    endif()
    file(GLOB _routines ${root}/${sf}/*.cpp)
    if(_routines)
      if(TARGET appserver_core)
        message(FATAL_ERROR "corvan_package(${name}): ${sf} holds server routines, but the stand-in server is "
                            "configured already: declare the package before appserver/ in the top CMakeLists.txt")
      endif()
      set_property(GLOBAL APPEND PROPERTY CORVAN_PACKAGE_SERVER_ROUTINES "${name}|${sf}|${root}")
    endif()
    file(GLOB _server_tests ${root}/${sf}/tests/*.cpp ${root}/${sf}/tests/*.h)
    if(_server_tests)
      get_filename_component(_part ${sf} DIRECTORY)
      if(_part)
        set(tt ${lname}_${_part}_server_tests)
      else()
        set(tt ${lname}_server_tests)
      endif()
      corvan_test_executable(${tt} SOURCES ${_server_tests} LAYER core DEPS appserver_core
                             LABELS ${A_TEST_LABELS})
      if(A_TEST_PACKAGE)
        set_property(GLOBAL APPEND PROPERTY CORVAN_PACKAGE_TEST_TARGETS_${name} ${tt})
      endif()
    endif()
  endforeach()
endfunction()

# corvan_package_order(<out>): the packages declared so far in package order: a package after the packages its
# DEPS and DATA_DEPS name, ties by name. A cycle of requirements stops the configuration with a message naming its
# packages.
function(corvan_package_order out)
  get_property(_left GLOBAL PROPERTY CORVAN_PACKAGES)
  list(SORT _left)
  set(_order)
  list(LENGTH _left _count)
  while(_count GREATER 0)
    set(_next "")
    foreach(p ${_left})
      corvan_package_before(${p} _deps)
      set(_ready TRUE)
      foreach(d ${_deps})
        if(d IN_LIST _left)
          set(_ready FALSE)
          break()
        endif()
      endforeach()
      if(_ready)
        set(_next ${p})
        break()
      endif()
    endforeach()
    if(_next STREQUAL "")
      # Every package left waits for another one left: follow the requirements from the first until one repeats.
      list(GET _left 0 p)
      set(_path)
      while(NOT p IN_LIST _path)
        list(APPEND _path ${p})
        corvan_package_before(${p} _deps)
        foreach(d ${_deps})
          if(d IN_LIST _left)
            set(p ${d})
            break()
          endif()
        endforeach()
      endwhile()
      list(FIND _path ${p} _at)
      list(SUBLIST _path ${_at} -1 _cycle)
      list(APPEND _cycle ${p})
      string(REPLACE ";" " -> " _cycle "${_cycle}")
      message(FATAL_ERROR
              "The packages require each other in a cycle: ${_cycle} (DEPS and DATA_DEPS of corvan_package)")
    endif()
    list(APPEND _order ${_next})
    list(REMOVE_ITEM _left ${_next})
    list(LENGTH _left _count)
  endwhile()
  set(${out} ${_order} PARENT_SCOPE)
endfunction()

# corvan_package_before(<package> <out>): what must come before <package> in package order: its DEPS and DATA_DEPS.
function(corvan_package_before package out)
  get_property(_deps GLOBAL PROPERTY CORVAN_PACKAGE_DEPS_${package})
  get_property(_data GLOBAL PROPERTY CORVAN_PACKAGE_DATA_DEPS_${package})
  set(${out} ${_deps} ${_data} PARENT_SCOPE)
endfunction()

# corvan_package_ordered(<property> <out>): the entries of a global list property in package order; an entry
# belongs to the package whose source folder it names ("<dir>" or "<package>|<folder>|<dir>"), entries of one
# package keep their order, and an entry of no package comes last.
function(corvan_package_ordered property out)
  get_property(_entries GLOBAL PROPERTY ${property})
  corvan_package_order(_order)
  set(_sorted)
  foreach(p ${_order})
    get_property(_dirs GLOBAL PROPERTY CORVAN_PACKAGE_SERVER_DIRS_${p})
    foreach(e ${_entries})
      string(FIND "${e}" "${p}|" _at)
      if(_at EQUAL 0 OR e IN_LIST _dirs)
        list(APPEND _sorted "${e}")
      endif()
    endforeach()
  endforeach()
  foreach(e ${_entries})
    if(NOT e IN_LIST _sorted)
      list(APPEND _sorted "${e}")
    endif()
  endforeach()
  set(${out} ${_sorted} PARENT_SCOPE)
endfunction()

# corvan_server_routines(<target>): builds the server routines of every package declared so far into <target>
# (the stand-in server's core library), in package order. Each server folder with *.cpp becomes an object
# library whose code includes only the server (appserver/db, appserver/dialect, the platform's rtl, Qt Core); the
# folder defines its registration with CORVAN_SERVER_ROUTINES(registry) (appserver/db/ProcedureRegistry.h), a
# function named after the package and folder, which the generated RegisterPackageRoutines() calls in package
# order.
function(corvan_server_routines target)
  corvan_package_ordered(CORVAN_PACKAGE_SERVER_ROUTINES _entries)
  set(_decls "")
  set(_calls "")
  foreach(e ${_entries})
    string(REPLACE "|" ";" e "${e}")
    list(GET e 0 pkg)
    list(GET e 1 folder)
    list(GET e 2 root)
    string(MAKE_C_IDENTIFIER "${pkg}_${folder}" id)
    string(TOLOWER "${id}_routines" obj)
    file(GLOB _s CONFIGURE_DEPENDS ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    # One registration a folder: two would define one function, and the server would keep either silently.
    set(_registering "")
    foreach(f ${_s})
      if(f MATCHES "\\.cpp$")
        file(STRINGS ${f} _hit REGEX "^CORVAN_SERVER_ROUTINES\\(")
        if(_hit)
          list(APPEND _registering ${f})
        endif()
      endif()
    endforeach()
    list(LENGTH _registering _count)
    if(_count GREATER 1)
      message(FATAL_ERROR "${root}/${folder} defines CORVAN_SERVER_ROUTINES in more than one file (${_registering}): "
                          "one registration a folder, calling the others' functions")
    endif()
    add_library(${obj} OBJECT ${_s})
    corvan_library_settings(${obj})
    target_compile_definitions(${obj} PRIVATE CORVAN_ROUTINES_FUNCTION=CorvanRoutines_${id})
    target_include_directories(${obj} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${obj} PRIVATE corvan_rtl SQLite::SQLite3 Qt6::Core)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${obj}>)
    string(APPEND _decls "void CorvanRoutines_${id}(ProcedureRegistry &);\n")
    string(APPEND _calls "    registry.SetRegistrant(ProcedureRegistry::Package(QStringLiteral(\"${pkg}\")));\n"
                         "    CorvanRoutines_${id}(registry);\n")
  endforeach()
  string(CONCAT _text "// Generated by corvan_server_routines(): the routines of the packages built into the server.\n"
         "#include \"appserver/db/ProcedureRegistry.h\"\n\n" "${_decls}" "\nvoid RegisterPackageRoutines(ProcedureRegistry &registry)\n"
         "{\n" "${_calls}" "    registry.SetRegistrant(QString());\n}\n")
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/PackageRoutines.cpp)
  set(_old "")
  if(EXISTS ${_file})
    file(READ ${_file} _old)
  endif()
  if(NOT _old STREQUAL _text)
    file(WRITE ${_file} "${_text}")
  endif()
  target_sources(${target} PRIVATE ${_file})
endfunction()

# The compile settings of a package's library and parts beyond those of every library.
function(corvan_package_compile_settings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unique symbols (static locals of inline functions, template statics) would keep a package in memory after
    # it is unloaded, and its units' finalisation would run only at exit.
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

# The stand-in server's default package folders: the server/ folders of the packages declared in the tree (test
# packages' excepted) in package order, handed to appserver/db/PackageData.cpp once every folder has been
# configured; and to the tests of each test package, those folders with the package's own and those of the test
# packages it requires (CORVAN_TEST_SERVER_DIRS).
function(corvan_package_server_dirs_define)
  corvan_package_ordered(CORVAN_PACKAGE_SERVER_DIRS _dirs)
  string(REPLACE ";" "|" _text "${_dirs}")
  if(EXISTS ${CMAKE_SOURCE_DIR}/appserver/db/PackageData.cpp)
    set_property(SOURCE ${CMAKE_SOURCE_DIR}/appserver/db/PackageData.cpp DIRECTORY ${CMAKE_SOURCE_DIR}/appserver
                 APPEND PROPERTY COMPILE_DEFINITIONS "CORVAN_PACKAGE_SERVER_DIRS=\"${_text}\"")
  endif()
  corvan_package_order(_order)
  get_property(_packages GLOBAL PROPERTY CORVAN_PACKAGES)
  foreach(p ${_packages})
    get_property(_targets GLOBAL PROPERTY CORVAN_PACKAGE_TEST_TARGETS_${p})
    if(NOT _targets)
      continue()
    endif()
    # The test packages p requires, p among them.
    set(_wanted ${p})
    set(_todo ${p})
    list(LENGTH _todo _count)
    while(_count GREATER 0)
      list(POP_FRONT _todo q)
      get_property(_deps GLOBAL PROPERTY CORVAN_PACKAGE_DEPS_${q})
      foreach(d ${_deps})
        get_property(_is_test GLOBAL PROPERTY CORVAN_PACKAGE_IS_TEST_${d})
        if(_is_test AND NOT d IN_LIST _wanted)
          list(APPEND _wanted ${d})
          list(APPEND _todo ${d})
        endif()
      endforeach()
      list(LENGTH _todo _count)
    endwhile()
    set(_test_dirs)
    foreach(q ${_order})
      get_property(_is_test GLOBAL PROPERTY CORVAN_PACKAGE_IS_TEST_${q})
      if(NOT _is_test OR q IN_LIST _wanted)
        get_property(_own GLOBAL PROPERTY CORVAN_PACKAGE_SERVER_DIRS_${q})
        list(APPEND _test_dirs ${_own})
      endif()
    endforeach()
    string(REPLACE ";" ":" _test_dirs "${_test_dirs}")
    foreach(t ${_targets})
      set_property(TARGET ${t} APPEND PROPERTY COMPILE_DEFINITIONS "CORVAN_TEST_SERVER_DIRS=\"${_test_dirs}\"")
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL corvan_package_server_dirs_define)
