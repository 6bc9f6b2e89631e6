# Project-wide build helpers.

include(${CMAKE_CURRENT_LIST_DIR}/BuildSpeed.cmake)

set(KESTR_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# kestr_library(NAME SOURCES... [DEPENDS libs...] [SHARED])
# One library per folder; its headers are reached from the repository root
# ("platform/paths/paths.h"), so every target sees the same include root.
function(kestr_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPENDS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    kestr_file_version(${name})
    set_property(GLOBAL APPEND PROPERTY KESTR_NON_GUI_BINARIES ${name})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTR_SPEED_TARGETS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()

# kestr_test(NAME SOURCES... DEPENDS libs... [GUI] [TIMEOUT seconds] [SHARDS n])
# A GoogleTest executable registered with CTest in shards; a folder's
# program may take more sources from its subfolders (kestr_test_sources).
# GUI tests run on the offscreen platform and are left out of the sanitizer
# pass. TIMEOUT is for the exhaustive crash tests, which run far longer under
# the sanitizers than the default limit of the test command allows.
# A program start costs more than most cases (under the sanitizers, with its
# leak check at exit, a good part of a second), so the cases run in shards: a
# few CTest tests per program, each one process running its share of the
# cases through GoogleTest's own sharding. Under the sanitizers SHARDS sets
# their number for a program of few but long cases; otherwise it follows the
# number of cases. The normal pass sizes its shards by the measured costs
# (KestrTestCosts.cmake), and a long case runs alone there.
function(kestr_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT;SHARDS" "SOURCES;DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KESTR_TEST_PROGRAMS ${name})
  if(NOT KESTR_TESTS)
    return()
  endif()
  if(ARG_GUI AND NOT KESTR_GUI)
    return()
  endif()
  add_executable(${name})
  kestr_test_sources(${name} SOURCES ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} platform_test_paths GTest::gtest GTest::gtest_main GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY KESTR_SPEED_TARGETS ${name})
  kestr_test_code(${name})
  if(NOT ARG_GUI)
    set_property(GLOBAL APPEND PROPERTY KESTR_NON_GUI_BINARIES ${name})
    set_property(GLOBAL APPEND PROPERTY KESTR_PCH_TEST_TARGETS ${name})
  endif()
  if(KESTR_SANITIZE)
    kestr_test_shards(${name} "${ARG_SHARDS}" "${ARG_TIMEOUT}" "" "")
  else()
    kestr_test_shards(${name} "" "${ARG_TIMEOUT}" "${kestr_alone_${name}}" "${kestr_rest_cost_${name}}")
  endif()
endfunction()

# kestr_test_sources(PROGRAM SOURCES... [DEPENDS libs...])
# Adds a folder's test files, and what they link, to a program that a parent
# folder defines (before it adds the folder). The files stay in their own
# folder's tests/, next to the code they test; one program for many folders
# saves the links, which a compiler cache does not keep. Nothing is added
# when the program is not built (no tests, or a GUI program without the GUI).
function(kestr_test_sources program)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  get_property(programs GLOBAL PROPERTY KESTR_TEST_PROGRAMS)
  if(NOT program IN_LIST programs)
    message(FATAL_ERROR "kestr_test_sources: no test program ${program} is defined before ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  if(NOT TARGET ${program})
    return()
  endif()
  get_property(have GLOBAL PROPERTY KESTR_TEST_FILES_${program})
  set(files "")
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(abs "${src}" ABSOLUTE)
    # A fixture file that several folders' tests share is compiled once.
    if(NOT abs IN_LIST have AND NOT abs IN_LIST files)
      list(APPEND files "${abs}")
    endif()
  endforeach()
  if(files)
    target_sources(${program} PRIVATE ${files})
    set_property(GLOBAL APPEND PROPERTY KESTR_TEST_FILES_${program} ${files})
  endif()
  if(ARG_DEPENDS)
    target_link_libraries(${program} PRIVATE ${ARG_DEPENDS})
  endif()
endfunction()

# Two files of one program must not both define a class, or an inline or
# template function, of one name outside an anonymous namespace: the link
# keeps one definition for both, silently. Nor may they name one case, or
# give one suite two fixtures (cmake/test_program_names.py). Checked once
# every program has its files, and again when one of them changes.
function(kestr_check_test_names)
  get_property(programs GLOBAL PROPERTY KESTR_TEST_PROGRAMS)
  set(listing "")
  set(inputs "")
  foreach(program IN LISTS programs)
    get_property(files GLOBAL PROPERTY KESTR_TEST_FILES_${program})
    set(members "")
    set(paths "")
    foreach(abs IN LISTS files)
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
      if(abs MATCHES "\\.cpp$" AND NOT rel MATCHES "^\\.\\.")
        list(APPEND members "${rel}")
        list(APPEND paths "${abs}")
      endif()
    endforeach()
    list(LENGTH members count)
    if(count GREATER 1)
      list(JOIN members ";" joined)
      string(APPEND listing "${program}\t${joined}\n")
      list(APPEND inputs ${paths})
    endif()
  endforeach()
  if(NOT listing)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME TestPrograms.NameCheck COMMAND ${Python3_EXECUTABLE} ${KESTR_CMAKE_DIR}/tests/test_program_names_test.py)
  set(in "${PROJECT_BINARY_DIR}/test_programs/members.txt")
  file(CONFIGURE OUTPUT "${in}" CONTENT "${listing}" @ONLY)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${KESTR_CMAKE_DIR}/test_program_names.py ${PROJECT_SOURCE_DIR} ${in}
                  OUTPUT_VARIABLE clashes RESULT_VARIABLE failed)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${inputs} ${KESTR_CMAKE_DIR}/test_program_names.py)
  if(failed)
    message(FATAL_ERROR "test files of one program clash:\n${clashes}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kestr_check_test_names)

# The normal pass's measured costs: the cases that run alone, and the costs
# of the rest of each program.
include(${CMAKE_CURRENT_LIST_DIR}/KestrTestCosts.cmake)

# The program's cases are listed right after the link, alongside the rest of
# the build; when CTest starts it reads the list and registers the shards
# (KestrShardTests.cmake).
function(kestr_test_shards name shards timeout alone rest_cost)
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(count_file ${dir}/${name}_cases.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D OUT=${count_file}
            -P ${KESTR_CMAKE_DIR}/KestrCountCases.cmake
    BYPRODUCTS ${count_file}
    VERBATIM)
  set(include_file ${dir}/${name}_shards.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "\
set(kestr_name [==[${name}]==])
set(kestr_exe [==[$<TARGET_FILE:${name}>]==])
set(kestr_dir [==[${dir}]==])
set(kestr_count_file [==[${count_file}]==])
set(kestr_shards [==[${shards}]==])
set(kestr_timeout [==[${timeout}]==])
set(kestr_alone [==[${alone}]==])
set(kestr_rest_cost [==[${rest_cost}]==])
set(kestr_shard_cost [==[${kestr_shard_cost}]==])
include([==[${KESTR_CMAKE_DIR}/KestrShardTests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Every program and shared library carries its four-part version as a marker
# string that the file-version reader finds by scanning the file. Nothing
# refers to it, so it is kept from the linker's dropping of unused sections
# as well as from the compiler's.
function(kestr_file_version target)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}_file_version.c)
  # CONFIGURE rewrites the file only when the version changes.
  file(CONFIGURE OUTPUT ${src} CONTENT
    "__attribute__((used, retain)) static const char kestr_file_version_marker[] =\n    \"KESTR-FILE-VERSION=${PROJECT_VERSION}\";\n")
  target_sources(${target} PRIVATE ${src})
endfunction()

# The layers below the GUI must not pull in Qt: every shared library and every
# non-GUI test executable is checked for a Qt library among its needs.
function(kestr_add_no_qt_check)
  get_property(binaries GLOBAL PROPERTY KESTR_NON_GUI_BINARIES)
  if(NOT KESTR_TESTS OR NOT binaries)
    return()
  endif()
  set(files "")
  foreach(target IN LISTS binaries)
    list(APPEND files "$<TARGET_FILE:${target}>")
  endforeach()
  add_test(NAME LinkLines.NoQtBelowTheGui
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-no-qt ${files})
endfunction()

# The test programs' own code compiles with line tables at a low level; the
# code under test keeps the build's flags. Nothing a test checks depends on
# -O2. With Clang at -O0, where a unit of assertions compiles in about half
# of GCC's time at -Og, the least GCC takes for one (its few passes shrink
# the expanded assertions before register allocation). A build whose
# compiler is GCC therefore compiles the tests' own code with Clang where it
# is installed (KESTR_TEST_CXX): the libraries, programs and benchmarks stay
# GCC's, and the two compilers' objects link as one (the same C++ ABI and
# standard library). Under the sanitizers the whole build is Clang's, and the
# sanitizers check -O0 code as fully as any.
set(kestr_test_cxx_default "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT KESTR_SANITIZE)
  find_program(KESTR_CLANGXX clang++)
  if(KESTR_CLANGXX)
    set(kestr_test_cxx_default ${KESTR_CLANGXX})
  endif()
endif()
set(KESTR_TEST_CXX "${kestr_test_cxx_default}" CACHE STRING
    "Compiler of the tests' own code when the build's compiler is GCC (empty: the build's compiler)")
if(KESTR_TEST_CXX AND (KESTR_SANITIZE OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  set(KESTR_TEST_CXX "")
endif()
if(KESTR_TEST_CXX OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(kestr_test_level -O0)
else()
  set(kestr_test_level -Og)
endif()
set(KESTR_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo>:${kestr_test_level}> $<$<CONFIG:RelWithDebInfo>:-g1>)
if(KESTR_TEST_CXX)
  # Clang 14's own DWARF 5 line tables stop Valgrind 3.19's reader, and the
  # benchmarks that link the tests' fixtures are profiled with it.
  list(APPEND KESTR_TEST_CODE_OPTIONS -gdwarf-4)
endif()

# kestr_test_code(TARGET): the target's units are the tests' own code.
function(kestr_test_code target)
  set_property(TARGET ${target} PROPERTY KESTR_TEST_CODE ON)
  target_compile_options(${target} PRIVATE ${KESTR_TEST_CODE_OPTIONS})
  if(KESTR_TEST_CXX)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
                 ${KESTR_CMAKE_DIR}/compile_with ${KESTR_TEST_CXX} ${CMAKE_CXX_COMPILER_LAUNCHER} --)
  endif()
endfunction()

# kestr_test_code_pch(DONOR): a donor of the tests' precompiled header. Clang
# instantiates the header's templates once in it rather than in every unit
# (what CMake asks of Clang itself when Clang is the build's compiler).
function(kestr_test_code_pch donor)
  kestr_test_code(${donor})
  if(KESTR_TEST_CXX)
    target_compile_options(${donor} PRIVATE -fpch-instantiate-templates)
  endif()
endfunction()

# Whether a target's units are compiled by the build's own compiler.
function(kestr_own_compiler target out_var)
  get_target_property(test_code ${target} KESTR_TEST_CODE)
  if(test_code AND KESTR_TEST_CXX)
    set(${out_var} OFF PARENT_SCOPE)
  else()
    set(${out_var} ON PARENT_SCOPE)
  endif()
endfunction()
