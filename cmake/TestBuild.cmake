# How the code under tests/ and bench/ is compiled. Every file there parses the
# same large headers (GoogleTest, Qt, cpp-httplib, nlohmann), so they are
# precompiled once per kind and shared by every target of that kind; and that
# code carries line tables only, enough for a backtrace with file and line.
# `ulmira_test_build(<folder>)` applies both to every target below the folder,
# so a new test target needs nothing of its own. Configure with
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to check that each file includes what
# it uses.

set(ULMIRA_TEST_DEBUG_INFO "-g1" CACHE STRING
  "Debug-information flag of the test and benchmark code in RelWithDebInfo builds (-g: full)")

# Only headers from outside the project: they do not change between builds,
# and a test still includes the project's headers it uses itself.
set(_ulmira_pch_core
  <algorithm> <atomic> <chrono> <cstring> <functional> <map> <memory> <mutex>
  <optional> <set> <stdexcept> <string> <thread> <vector>
  <gtest/gtest.h> <httplib.h> <nlohmann/json.hpp>
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo>
  <QProcess> <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord> <QString>
  <QStringList> <QTemporaryDir> <QTextStream> <QTimer> <QVariant>)
set(_ulmira_pch_screens ${_ulmira_pch_core}
  <QApplication> <QComboBox> <QFrame> <QImage> <QLabel> <QLineEdit> <QPixmap>
  <QPlainTextEdit> <QPushButton> <QTabBar> <QTableView> <QTabWidget> <QWidget>)
# What a file compiled with each header set must see as well: the header set
# is valid only where the same macros are defined.
set(_ulmira_pch_core_libraries GTest::gtest PkgConfig::HTTPLIB nlohmann_json::nlohmann_json Qt6::Core Qt6::Sql)
set(_ulmira_pch_screens_libraries ${_ulmira_pch_core_libraries} Qt6::Gui Qt6::Widgets)

set(_ulmira_debug_info $<$<CONFIG:RelWithDebInfo>:${ULMIRA_TEST_DEBUG_INFO}>)

# ccache caches a file compiled against a precompiled header only when told
# that the macros and the time macros need not be hashed.
set(_ulmira_test_launcher "")
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_ulmira_sloppiness "pch_defines,time_macros")
  if(DEFINED ENV{CCACHE_SLOPPINESS})
    string(PREPEND _ulmira_sloppiness "$ENV{CCACHE_SLOPPINESS},")
  endif()
  set(_ulmira_test_launcher env CCACHE_SLOPPINESS=${_ulmira_sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

function(_ulmira_test_settings target)
  target_compile_options(${target} PRIVATE ${_ulmira_debug_info})
  if(_ulmira_test_launcher)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${_ulmira_test_launcher}")
  endif()
endfunction()

# The target that compiles one kind's headers; the others reuse its result.
function(_ulmira_test_pch_owner kind)
  set(owner ulmira_test_pch_${kind})
  if(TARGET ${owner})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/${owner}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Only carries the precompiled headers.\n")
  endif()
  add_library(${owner} STATIC ${source})
  set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${owner} PUBLIC ${_ulmira_pch_${kind}_libraries})
  target_precompile_headers(${owner} PRIVATE ${_ulmira_pch_${kind}})
  _ulmira_test_settings(${owner})
endfunction()

# True (in `out`) when `target` links Qt Widgets, directly or through another.
function(_ulmira_links_widgets target out)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL "Qt6::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(type ${item} TYPE)
    get_target_property(imported ${item} IMPORTED)
    set(properties INTERFACE_LINK_LIBRARIES)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND properties LINK_LIBRARIES)
    endif()
    foreach(property IN LISTS properties)
      get_target_property(links ${item} ${property})
      if(links)
        list(APPEND pending ${links})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(_ulmira_targets_below folder out)
  get_directory_property(targets DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
  get_directory_property(folders DIRECTORY ${folder} SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    _ulmira_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(ulmira_test_build folder)
  _ulmira_targets_below(${folder} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    _ulmira_links_widgets(${target} screens)
    if(screens)
      set(kind screens)
    else()
      set(kind core)
    endif()
    _ulmira_test_pch_owner(${kind})
    target_link_libraries(${target} PRIVATE ${_ulmira_pch_${kind}_libraries})
    target_precompile_headers(${target} REUSE_FROM ulmira_test_pch_${kind})
    # The moc files are almost always empty: the headers would cost more than the file.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    # A file the shared headers do not fit would silently parse them all again.
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
    _ulmira_test_settings(${target})
  endforeach()
endfunction()
