# Helpers shared by the libraries of the project.

set(TESSORN_WARNINGS -Wall -Wextra)

# The system's python3 (with numpy, mido, soundfile from the setup script) for the fixture and
# check steps of the tests, ahead of any other python3 on the path.
find_program(TESSORN_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TESSORN_SYSTEM_PYTHON3)
  set(TESSORN_SYSTEM_PYTHON3 python3)
endif()

# tessorn_glob(<out-var> <dir> <patterns>...): the files of a folder tree that match, without the
# folders below it that hold a library of their own (a CMakeLists.txt).
function(tessorn_glob out dir)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${ARGN})
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  foreach(lists IN LISTS nested)
    get_filename_component(folder ${lists} DIRECTORY)
    list(FILTER all EXCLUDE REGEX "^${folder}/")
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# tessorn_sources(<out-var> <dir>): the library sources of a folder tree, without tests and
# without the units of the other platform (units end in _WIN32 or _HOST).
function(tessorn_sources out dir)
  tessorn_glob(all ${dir} ${dir}/*.cpp ${dir}/*.h)
  list(FILTER all EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER all EXCLUDE REGEX "_bench\\.cpp$")
  list(FILTER all EXCLUDE REGEX "_stress\\.cpp$")
  if(WIN32)
    list(FILTER all EXCLUDE REGEX "_HOST\\.(cpp|h)$")
  else()
    list(FILTER all EXCLUDE REGEX "_WIN32\\.(cpp|h)$")
  endif()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# tessorn_test_sources(<out-var> <dir>): the test sources of a folder tree for this platform.
function(tessorn_test_sources out dir)
  tessorn_glob(all ${dir} ${dir}/*_test.cpp)
  if(WIN32)
    list(FILTER all EXCLUDE REGEX "_HOST_test\\.cpp$")
  else()
    list(FILTER all EXCLUDE REGEX "_WIN32_test\\.cpp$")
  endif()
  set(${out} ${all} PARENT_SCOPE)
endfunction()


# Sources compiled together in batches, so that the standard library's headers, GoogleTest's and
# the project's are parsed once per batch rather than once per file: most of a unit's compile time
# is parsing. The batch files name their sources relative to the project root, so that the compiler
# cache finds them again from a clone in another folder. Batches follow folder order, so a batch
# holds neighbours; a changed source recompiles its batch.
set(TESSORN_TEST_BATCH 6 CACHE STRING "Test sources per compiled batch (1: each file alone)")
set(TESSORN_LIBRARY_BATCH 8 CACHE STRING "Library sources per compiled batch (1: each file alone)")
# Sources whose file-level names (anonymous namespaces, statics, macros) clash with another's in
# the same batch, compiled alone.
set(TESSORN_TEST_ALONE
  FileName_GP_test.cpp FileSearch_GP_test.cpp FileTypeManager_GP_test.cpp TStr_test.cpp
  TAudioIO_Clock_test.cpp TAudioIO_test.cpp TModuleMem_test.cpp
  TSModul_PanelValues_test.cpp Envelopes_test.cpp Filters_test.cpp NInputAudioRoutines_test.cpp
  Oscillators_test.cpp TInOut_test.cpp ModuleDefinition_test.cpp TessornSettings_WIN32_test.cpp)
set(TESSORN_LIBRARY_ALONE
  MathEventRoutines.cpp TInstr_SnapshotFile.cpp TSModul_PanelValues.cpp TSModul_Receive.cpp MixerDefinitions.cpp
  FilterCurves.cpp RoutingEvents.cpp RoutingRoutines.cpp OscillatorEvents.cpp DelayBufferReader.cpp
  DelayLine.cpp GrainPlayers.cpp SamplerVoices.cpp TRecordBufferImpl.cpp TessornWindow_WIN32.cpp TSModul_Modes.cpp)

# tessorn_batches(<out-var> <name> <size> <alone> <sources>): batch files of at most <size> of the
# .cpp sources, in folder order, for target <name>; the other sources (headers, resources) and those
# named in the list <alone> pass through. Unchanged batch files keep their time stamps.
function(tessorn_batches out name size alone srcs)
  if(size LESS_EQUAL 1)
    set(${out} ${srcs} PARENT_SCOPE)
    return()
  endif()
  # Windows units apart: the macros of the Windows headers (ReplaceFile, GetObject, ...) would
  # rename the declarations of the platform-neutral units after them.
  list(SORT srcs)
  set(windows_units ${srcs})
  list(FILTER windows_units INCLUDE REGEX "_WIN32(_test)?\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "_WIN32(_test)?\\.cpp$")
  list(APPEND srcs ${windows_units})
  set(result)
  set(batch)
  set(index 0)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches)
  set(folder "")
  foreach(src IN LISTS srcs ITEMS "")
    if(NOT src STREQUAL "")
      get_filename_component(base ${src} NAME)
      if(base IN_LIST alone OR NOT base MATCHES "\\.cpp$")
        list(APPEND result ${src})
        continue()
      endif()
      # A batch holds the sources of one folder: a source added or compiled alone changes the
      # batches of its own folder only.
      get_filename_component(src_folder ${src} DIRECTORY)
      if(base MATCHES "_WIN32(_test)?\\.cpp$")
        string(APPEND src_folder " windows")
      endif()
      list(LENGTH batch n)
      if(src_folder STREQUAL folder AND n LESS size)
        list(APPEND batch ${src})
        continue()
      endif()
      set(folder ${src_folder})
      set(next ${src})
    else()
      set(next "")
    endif()
    list(LENGTH batch n)
    if(n EQUAL 0)
      set(batch ${next})
      continue()
    endif()
    set(text "// Generated: sources compiled together.\n")
    foreach(b IN LISTS batch)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${b})
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    set(file ${dir}/batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
    set_source_files_properties(${file} PROPERTIES OBJECT_DEPENDS "${batch}")
    list(APPEND result ${file})
    math(EXPR index "${index} + 1")
    set(batch ${next})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tessorn_batch_warnings(<target>): the project's warnings for a target compiled in batches. A batch
# includes its sources, so the compiler takes each for a header and warns when a type of a file's
# anonymous namespace is a base or member of another type: that is fine in a source file, and these
# are source files. (Clang has no such warning.)
function(tessorn_batch_warnings name)
  target_compile_options(${name} PRIVATE ${TESSORN_WARNINGS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# tessorn_library(<name> <dir> [DEPS ...]): one static library per folder tree, compiled in batches.
function(tessorn_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  tessorn_sources(srcs ${dir})
  tessorn_batches(srcs ${name} ${TESSORN_LIBRARY_BATCH} "${TESSORN_LIBRARY_ALONE}" "${srcs}")
  add_library(${name} STATIC ${srcs})
  # The batch files name their sources from the project root.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  tessorn_batch_warnings(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tessorn_add_test_executable(<name> <sources> <deps>): a test program over the sources, linked with
# the shared test main, registered as one ctest entry. Under Wine every test uses the build tree's
# prefix, made fresh at the start of the run.
function(tessorn_add_test_executable name srcs deps)
  tessorn_batches(srcs ${name} ${TESSORN_TEST_BATCH} "${TESSORN_TEST_ALONE}" "${srcs}")
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  tessorn_batch_warnings(${name})
  target_link_libraries(${name} PRIVATE ${deps} tessorn_testmain)
  if(WIN32)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/App/Strings.rc)
    # The test code itself at -O1 (after the configuration's -O2): its optimisation took a quarter
    # of the test programs' compile time and gains them nothing; the libraries they test keep -O2.
    target_compile_options(${name} PRIVATE -O1)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "TESSORN_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;TESSORN_TEST_DATA=${PROJECT_SOURCE_DIR}")
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "wine;xvfb")
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TESSORN_XVFB_STATE=${TESSORN_XVFB_STATE}" "TESSORN_GUI_OUTPUT=${CMAKE_BINARY_DIR}/gui-output")
    # Programs with GUI tests (GUI) take turns on the one display: their tests need the
    # foreground window and the pointer, which a second such program would take from them.
    if(ARG_GUI)
      set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK gui_display)
    endif()
  endif()
endfunction()

# tessorn_test_program(<name> <dir> [DEPS ...]): one test program per library, one ctest entry.
# The ThreadSanitizer configuration builds none: it runs the stress programs only.
# EXCLUDE names sources (relative to <dir>) that the program takes from a library in DEPS instead.
function(tessorn_test_program name dir)
  cmake_parse_arguments(ARG "GUI" "" "DEPS;EXCLUDE" ${ARGN})
  if(TESSORN_THREAD_SANITIZER)
    return()
  endif()
  tessorn_test_sources(srcs ${dir})
  foreach(x IN LISTS ARG_EXCLUDE)
    get_filename_component(x ${x} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    list(REMOVE_ITEM srcs ${x})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  tessorn_add_test_executable(${name} "${srcs}" "${ARG_DEPS}")
endfunction()

# tessorn_stress_program(<name> <dir> [DEPS ...]): the stress tests of a folder tree
# (*_stress.cpp), threads that run against each other for a while, as one test program and one
# ctest entry labelled "stress" (ctest -L stress). Every configuration builds it.
function(tessorn_stress_program name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  tessorn_glob(srcs ${dir} ${dir}/*_stress.cpp)
  if(NOT srcs)
    return()
  endif()
  tessorn_add_test_executable(${name} "${srcs}" "${ARG_DEPS}")
  set_tests_properties(${name} PROPERTIES LABELS stress)
  set_property(GLOBAL APPEND PROPERTY TESSORN_STRESS_PROGRAMS ${name})
endfunction()

# tessorn_build_only_stress_programs(): the default build makes the stress programs and what they
# link, nothing else (the ThreadSanitizer configuration). Other targets stay buildable by name.
function(tessorn_build_only_stress_programs)
  get_property(keep GLOBAL PROPERTY TESSORN_STRESS_PROGRAMS)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT target IN_LIST keep AND NOT type STREQUAL "INTERFACE_LIBRARY")
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endforeach()
  endwhile()
endfunction()

# tessorn_test_fixture(<program> <name> <script> <env-var> <folder>): the python script (relative to
# the current source folder) writes its files into <build>/fixtures/<folder> as a ctest setup step
# before the test program runs, which finds the folder in <env-var>.
function(tessorn_test_fixture program name script variable folder)
  if(NOT TEST ${program})
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/fixtures/${folder})
  add_test(NAME ${name} COMMAND ${TESSORN_SYSTEM_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${dir})
  set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name})
  set_property(TEST ${program} APPEND PROPERTY FIXTURES_REQUIRED ${name})
  set_property(TEST ${program} APPEND PROPERTY ENVIRONMENT "${variable}=${dir}")
endfunction()

# Under Wine every run has one X server (Xvfb, 1280x1024x24, on a free display number) that the
# wine server and every test program use: windows of the GUI tests appear there, in the prefix's
# virtual desktop, and are photographed with ImageMagick's import (testing/GuiTest_WIN32.h).
if(WIN32)
  set(TESSORN_XVFB_STATE ${CMAKE_BINARY_DIR}/xvfb/state)
  set(_xvfb ${PROJECT_SOURCE_DIR}/tools/xvfb-run-fixture.sh)
  add_test(NAME xvfb_start COMMAND ${_xvfb} --start ${TESSORN_XVFB_STATE})
  add_test(NAME xvfb_stop COMMAND ${_xvfb} --stop ${TESSORN_XVFB_STATE})
  set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP xvfb)
  set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb)
  set(_wine_run ${PROJECT_SOURCE_DIR}/tools/wine-run.sh)
  add_test(NAME wine_prepare COMMAND ${_wine_run} --prepare)
  add_test(NAME wine_finish COMMAND ${_wine_run} --finish)
  set_tests_properties(wine_prepare PROPERTIES FIXTURES_SETUP wine FIXTURES_REQUIRED xvfb
    ENVIRONMENT "TESSORN_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;TESSORN_XVFB_STATE=${TESSORN_XVFB_STATE}")
  set_tests_properties(wine_finish PROPERTIES FIXTURES_CLEANUP wine FIXTURES_REQUIRED xvfb
    ENVIRONMENT "TESSORN_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;TESSORN_XVFB_STATE=${TESSORN_XVFB_STATE}")
endif()

# tessorn_bench_program(<name> <dir> [DEPS ...]): a benchmark program from the *_bench.cpp files of a
# folder tree. Benchmarks are built with everything else but are not tests: run them by hand.
function(tessorn_bench_program name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(TESSORN_THREAD_SANITIZER)
    return()
  endif()
  tessorn_glob(srcs ${dir} ${dir}/*_bench.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${TESSORN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
