# Build speed: batched translation units.
#
# Nearly all of the build's time goes to compiling, and much of a unit's time
# to the headers every unit includes (the standard library, GoogleTest, Qt)
# and to the inline code they instantiate again in every unit. The .cpp files
# of a target are therefore compiled a few at a time as one unit: a generated
# file that includes them. What is compiled and checked stays the same, but
# for GCC's warning about anonymous types in header classes, which takes the
# members of a batch for headers.
#
# The generated files name their members relative to the tree, so a compiler
# cache serves any checkout. Which files may share a unit is worked out from
# the names they define (batch_sources.py); the build is configured again
# when a member changes. KESTR_BATCH_SIZE=1 compiles every file on its own.
#
# Precompiled headers take the standard, GoogleTest and Qt headers most
# units include; targets with the same flags share one (kestr_apply_pch). A
# unit whose flags differ from the header's is refused by GCC, and
# -Winvalid-pch makes that an error, not a silently slower build. The
# libraries below the GUI keep their own parse of the standard headers in the
# -O2 build: GCC 12 reports false -Warray-bounds findings inside libstdc++'s
# string code when those come precompiled, at -O2 in many places. Under the
# sanitizers the libraries compile with Clang at -O1, which has given no such
# finding, and in the tests' build (KESTR_CHECK_BUILD) with GCC at -Og, where
# the check does not run: both share a header of the standard library.

set(KESTR_BATCH_SIZE 8 CACHE STRING "Source files compiled together as one unit (1: each on its own)")

# The plain .cpp files of a target that may join batches: files outside the
# tree, generated files and other languages stay as they are, and targets
# whose sources Qt's moc scans are left alone.
function(kestr_batch_members target out_var)
  set(${out_var} "" PARENT_SCOPE)
  get_target_property(automoc ${target} AUTOMOC)
  if(KESTR_BATCH_SIZE LESS_EQUAL 1 OR automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  # Files that another target compiles on its own (the fuzz targets) stay
  # out of batches, so that the two never meet in one link.
  get_property(unbatched GLOBAL PROPERTY KESTR_UNBATCHED_SOURCES)
  set(members "")
  foreach(src IN LISTS sources)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${source_dir}")
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
    if(abs IN_LIST unbatched)
      continue()
    endif()
    if(src MATCHES "\\.cpp$" AND NOT rel MATCHES "^\\.\\." AND NOT abs MATCHES "^${PROJECT_BINARY_DIR}/")
      list(APPEND members "${rel}")
    endif()
  endforeach()
  list(LENGTH members count)
  if(count GREATER 1)
    set(${out_var} ${members} PARENT_SCOPE)
  endif()
endfunction()

# Replaces a target's members by the batch files the grouping gave it.
function(kestr_apply_batches target members batches)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(kept "")
  foreach(src IN LISTS sources)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${source_dir}")
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
    if(NOT rel IN_LIST members)
      list(APPEND kept "${abs}")
    endif()
  endforeach()
  set(dir "${binary_dir}/${target}_batches")
  set(files "")
  set(index 0)
  foreach(batch IN LISTS batches)
    string(REPLACE "," ";" batch "${batch}")
    list(LENGTH batch size)
    if(size EQUAL 1)
      list(APPEND kept "${PROJECT_SOURCE_DIR}/${batch}")
      continue()
    endif()
    set(content "")
    foreach(rel IN LISTS batch)
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT "${dir}/batch_${index}.cpp" CONTENT "${content}" @ONLY)
    list(APPEND files "${dir}/batch_${index}.cpp")
    math(EXPR index "${index} + 1")
  endforeach()
  # GCC takes a batch's members for headers and would warn of their own
  # anonymous types in their own classes.
  kestr_own_compiler(${target} own)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND own)
    set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
  # A member is included from the tree's root.
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Groups the members of every target at once (one run of the grouping script).
function(kestr_batch_all targets)
  set(listing "")
  set(batched "")
  foreach(target IN LISTS targets)
    kestr_batch_members(${target} members)
    if(members)
      list(JOIN members ";" joined)
      string(APPEND listing "${target}\t${KESTR_BATCH_SIZE}\t${joined}\n")
      list(APPEND batched ${target})
    endif()
  endforeach()
  if(NOT batched)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(in "${PROJECT_BINARY_DIR}/batches/members.txt")
  set(out "${PROJECT_BINARY_DIR}/batches/batches.cmake")
  file(CONFIGURE OUTPUT "${in}" CONTENT "${listing}" @ONLY)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/batch_sources.py
                          ${PROJECT_SOURCE_DIR} ${in} ${out}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "grouping the sources into batches failed")
  endif()
  include("${out}")
  # A member that changes may change which files it can share a unit with.
  list(TRANSFORM kestr_batch_inputs PREPEND "${PROJECT_SOURCE_DIR}/")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${kestr_batch_inputs} ${PROJECT_SOURCE_DIR}/cmake/batch_sources.py)
  foreach(target IN LISTS batched)
    kestr_batch_members(${target} members)
    kestr_apply_batches(${target} "${members}" "${kestr_batches_${target}}")
  endforeach()
endfunction()

option(KESTR_PCH "Precompile the standard, GoogleTest and Qt headers most units include" ON)

set(KESTR_PCH_STD <algorithm> <array> <cstdint> <cstdio> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <optional> <set> <sstream> <span> <string> <string_view> <utility> <vector>)
# The Qt classes the GUI code includes most, all from the modules that every
# unit linking Qt's widgets has (Core, Gui, Widgets).
set(KESTR_PCH_QT <QAbstractButton> <QAbstractItemView> <QAction> <QApplication> <QBitmap> <QButtonGroup>
    <QCheckBox> <QClipboard> <QCloseEvent> <QComboBox> <QCoreApplication> <QCursor> <QDesktopServices>
    <QDialog> <QDir> <QEvent> <QEventLoop> <QFile> <QFileDialog> <QFocusEvent> <QFontMetrics>
    <QFormLayout> <QFrame> <QGridLayout> <QGroupBox> <QGuiApplication> <QHBoxLayout> <QHeaderView>
    <QIdentityProxyModel> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QMenuBar>
    <QMouseEvent> <QPainter> <QPlainTextEdit> <QPointer> <QProcess> <QProgressBar> <QPushButton>
    <QRadioButton> <QScreen> <QScrollBar> <QShowEvent> <QSignalBlocker> <QStandardPaths> <QStyle>
    <QStyledItemDelegate> <QTabBar> <QTableView> <QTableWidget> <QTabWidget> <QTimer> <QToolButton>
    <QUrl> <QVBoxLayout> <QWidget>)

# A target that only builds a precompiled header, with the flags of the
# units that reuse it: EXECUTABLE for test programs, STATIC for libraries
# (position-independent code, as GCC checks).
function(kestr_pch_donor donor type headers)
  set(src "${PROJECT_BINARY_DIR}/pch/${donor}.cpp")
  file(CONFIGURE OUTPUT "${src}" CONTENT "// Builds the shared precompiled header.\n" @ONLY)
  if(type STREQUAL "EXECUTABLE")
    add_executable(${donor} "${src}")
  else()
    add_library(${donor} ${type} "${src}")
  endif()
  # Not a program of the installation.
  set_target_properties(${donor} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/pch"
                                            ARCHIVE_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/pch")
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

# The C++ units of each target reuse the donor's header; other sources stay out.
# Called once the donor's own options are set.
function(kestr_reuse_pch donor targets)
  kestr_pch_reproducible(${donor})
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    foreach(src IN LISTS sources)
      if(NOT src MATCHES "\\.(cpp|cxx|cc)$")
        set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
  endforeach()
endfunction()

# The Qt modules the targets among links pass on to their users.
function(kestr_qt_modules_of links out_var)
  set(modules "")
  foreach(link IN LISTS links)
    # Link-only dependencies (a static library's private ones) bring no definitions.
    if(TARGET "${link}")
      kestr_qt_interface_modules("${link}" more)
      list(APPEND modules ${more})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES modules)
  set(${out_var} "${modules}" PARENT_SCOPE)
endfunction()

# The Qt modules whose definitions (QT_WIDGETS_LIB, ...) a target's users
# compile with: the Qt targets it passes on, directly or through libraries.
function(kestr_qt_interface_modules target out_var)
  get_property(known GLOBAL PROPERTY KESTR_QT_MODULES_${target} SET)
  if(NOT known)
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    kestr_qt_modules_of("${links}" modules)
    if(target MATCHES "^Qt6::(.+)$")
      list(APPEND modules ${CMAKE_MATCH_1})
      list(REMOVE_DUPLICATES modules)
    endif()
    set_property(GLOBAL PROPERTY KESTR_QT_MODULES_${target} "${modules}")
  endif()
  get_property(modules GLOBAL PROPERTY KESTR_QT_MODULES_${target})
  set(${out_var} "${modules}" PARENT_SCOPE)
endfunction()

# The Qt modules a target's own units compile with.
function(kestr_qt_modules target out_var)
  get_target_property(links ${target} LINK_LIBRARIES)
  kestr_qt_modules_of("${links}" modules)
  set(${out_var} "${modules}" PARENT_SCOPE)
endfunction()

# The tests below the GUI all compile with the same flags, so one header
# serves them all. Units with Qt's widgets share one for the libraries and
# one for the test programs (test code options, GoogleTest and QtTest). The
# header is built with the definitions of Qt's Core, Gui and Widgets modules,
# which its headers test; a unit may define more (QT_PRINTSUPPORT_LIB, ...)
# that the header never reads, but not fewer, so the few units that compile
# with Qt's core alone keep their own parse, and so do the tests that use Qt's
# network module, which QtTest's header reads. Below -O2 the libraries share
# one of the standard headers (not at -O2: see the top).
function(kestr_apply_pch)
  if(NOT KESTR_PCH)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY KESTR_PCH_TEST_TARGETS)
  if(tests)
    kestr_pch_donor(kestr_test_pch EXECUTABLE "<gtest/gtest.h>;${KESTR_PCH_STD}")
    target_link_libraries(kestr_test_pch PRIVATE GTest::gtest GTest::gtest_main)
    kestr_test_code_pch(kestr_test_pch)
    kestr_reuse_pch(kestr_test_pch "${tests}")
    kestr_pch_codegen(kestr_test_pch "${tests}")
  endif()
  get_property(targets GLOBAL PROPERTY KESTR_SPEED_TARGETS)
  set(qt_libraries "")
  set(qt_tests "")
  set(libraries "")
  foreach(target IN LISTS targets)
    kestr_qt_modules(${target} modules)
    get_target_property(type ${target} TYPE)
    # The tests' support libraries compile with the test code's options,
    # which the libraries' headers were not made with (and by another
    # compiler in the normal pass).
    get_target_property(test_code ${target} KESTR_TEST_CODE)
    if(test_code AND NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      # QtTest's header tests QT_NETWORK_LIB too.
      if("Widgets" IN_LIST modules AND "Test" IN_LIST modules AND NOT "Network" IN_LIST modules)
        list(APPEND qt_tests ${target})
      endif()
    elseif("Widgets" IN_LIST modules)
      list(APPEND qt_libraries ${target})
    elseif(NOT modules)
      # Clang refuses a header precompiled with other visibility settings.
      get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
      if(NOT visibility)
        list(APPEND libraries ${target})
      endif()
    endif()
  endforeach()
  if(qt_libraries)
    kestr_pch_donor(kestr_qt_pch STATIC "${KESTR_PCH_QT};${KESTR_PCH_STD}")
    target_link_libraries(kestr_qt_pch PRIVATE Qt6::Widgets)
    kestr_reuse_pch(kestr_qt_pch "${qt_libraries}")
  endif()
  if(qt_tests)
    kestr_pch_donor(kestr_qt_test_pch EXECUTABLE "<gtest/gtest.h>;<QTest>;${KESTR_PCH_QT};${KESTR_PCH_STD}")
    target_link_libraries(kestr_qt_test_pch PRIVATE GTest::gtest GTest::gtest_main Qt6::Widgets Qt6::Test)
    kestr_test_code_pch(kestr_qt_test_pch)
    kestr_reuse_pch(kestr_qt_test_pch "${qt_tests}")
    kestr_pch_codegen(kestr_qt_test_pch "${qt_tests}")
  endif()
  if((KESTR_SANITIZE OR KESTR_CHECK_BUILD) AND libraries)
    kestr_pch_donor(kestr_lib_pch STATIC "${KESTR_PCH_STD}")
    kestr_reuse_pch(kestr_lib_pch "${libraries}")
  endif()
endfunction()

# Clang stamps a precompiled header with the times of the files it read, so
# a fresh checkout's header differs from the one the compiler cache holds,
# and every unit that includes it misses. Without the stamps the header is
# the same bytes from the same sources; the build already makes it again
# when one of them changes.
function(kestr_pch_reproducible donor)
  kestr_own_compiler(${donor} own)
  if(own)
    set(compiler "${CMAKE_CXX_COMPILER_ID}")
  elseif(KESTR_TEST_CXX MATCHES "clang")
    set(compiler Clang)
  else()
    set(compiler "")
  endif()
  if(compiler STREQUAL "Clang")
    target_compile_options(${donor} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# The tests' own code at -O0 spends a good part of its time generating the
# header's inline functions and templates again in every unit. Clang can
# leave them to one object made from the header (-fpch-codegen): the donor's
# own unit becomes that object (cmake/pch_object), and every program whose
# units include the header links it.
function(kestr_pch_codegen donor consumers)
  kestr_own_compiler(${donor} own)
  if(NOT ((own AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang") OR (NOT own AND KESTR_TEST_CXX MATCHES "clang")))
    return()
  endif()
  # The object holds every inline function of the standard and GoogleTest
  # headers, some of them calling what the installed libraries lack (the
  # char8_t printers of a GoogleTest built for C++17): the programs keep
  # only the functions they reach.
  target_compile_options(${donor} PRIVATE -fpch-codegen -ffunction-sections)
  target_link_options(${donor} PRIVATE -Wl,--gc-sections)
  get_target_property(launcher ${donor} CXX_COMPILER_LAUNCHER)
  if(NOT launcher)
    set(launcher "${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
  set_property(TARGET ${donor} PROPERTY CXX_COMPILER_LAUNCHER ${KESTR_CMAKE_DIR}/pch_object ${launcher})
  foreach(target IN LISTS consumers)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${donor}>)
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endforeach()
endfunction()

# Every target a folder and its subfolders define.
function(kestr_all_targets dir out_var)
  get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kestr_all_targets("${sub}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The static libraries a folder defines with add_library rather than
# kestr_library (the tests' support libraries): compiled like the others.
function(kestr_plain_static_libraries dir out_var)
  kestr_all_targets("${dir}" targets)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The tests' support code (fixtures, fakes, peer programs): the libraries
# and programs whose C++ files all lie in a tests/ or testing/ folder
# compile as the tests' own code does.
function(kestr_mark_test_support)
  kestr_all_targets("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(test_code ${target} KESTR_TEST_CODE)
    if(test_code OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(cpp 0)
    set(support ON)
    foreach(src IN LISTS sources)
      if(NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${source_dir}")
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
      if(rel MATCHES "^\\.\\." OR abs MATCHES "^${PROJECT_BINARY_DIR}/")
        continue()
      endif()
      math(EXPR cpp "${cpp} + 1")
      if(NOT rel MATCHES "(^|/)(tests|testing)/" OR rel MATCHES "^(bench|fuzz)/")
        set(support OFF)
      endif()
    endforeach()
    if(support AND cpp GREATER 0)
      kestr_test_code(${target})
    endif()
  endforeach()
endfunction()

# Called once, after every target is defined.
function(kestr_apply_build_speed)
  kestr_mark_test_support()
  kestr_plain_static_libraries("${PROJECT_SOURCE_DIR}" statics)
  get_property(targets GLOBAL PROPERTY KESTR_SPEED_TARGETS)
  foreach(target IN LISTS statics)
    if(NOT target IN_LIST targets)
      set_property(GLOBAL APPEND PROPERTY KESTR_SPEED_TARGETS ${target})
    endif()
  endforeach()
  get_property(targets GLOBAL PROPERTY KESTR_SPEED_TARGETS)
  kestr_batch_all("${targets}")
  kestr_apply_pch()
endfunction()
