# SPDX-License-Identifier: MIT
# How a game is built and tested: one add_game() call in its folder, and the
# pieces every game of games.list must have beside its folder.

# The warnings every target is kept clean under, with g++ and with clang
# (GAMES_WERROR turns them into errors, as CI builds). No deprecated Qt API up to
# 6.8, and Qt's strict mode: the tree is ready for the Qt that players have.
# Every target made after this links it (link_libraries in the root).
add_library(games_warnings INTERFACE)
target_compile_options(games_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wshadow -Wno-missing-field-initializers>
  $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${GAMES_WERROR}>>:-Werror>)
target_compile_definitions(games_warnings INTERFACE QT_DISABLE_DEPRECATED_UP_TO=0x060800
                                                    QT_ENABLE_STRICT_MODE_UP_TO=0x060800)

# Python writes the layout tests' window tables (common/CMakeLists.txt) and runs
# the build's own checks; the programs build without it (./play on a machine
# that has none), the tests do not.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  message(STATUS "No Python 3: the programs build, the tests cannot (scripts/setup.sh --for-tests brings it)")
endif()

# The checks written in Python are one package, tests (tests/__init__.py), with
# the harness they share in tests.harness: each runs as its module from the top
# of the tree, where the package is found.
#   add_python_check(NAME PYTHON MODULE [ARGUMENTS...])
function(add_python_check name python module)
  add_test(NAME ${name} COMMAND ${python} -B -m ${module} ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# Window tests run without a display on Qt's offscreen platform.
function(add_game_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE formkit_testing)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${GAMES_TEST_ENVIRONMENT}"
                       LABELS unit TIMEOUT 300)
  # The same test on Qt's Wayland platform, inside the headless compositor that
  # the wayland fixture starts and ends (packaging/CMakeLists.txt). That
  # compositor has no seat, and Qt 6.4's Wayland text input crashes without one
  # when a text box takes a key, so these tests use Qt's compose input context;
  # they deliver composed text themselves either way.
  set_property(GLOBAL APPEND PROPERTY GAMES_WINDOW_TESTS ${name})
  add_test(NAME ${name}_wayland
           COMMAND ${CMAKE_SOURCE_DIR}/packaging/tests/in-wayland.sh ${GAMES_WAYLAND_RUNTIME_RECORD} $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_wayland PROPERTIES
                       ENVIRONMENT "QT_QPA_PLATFORM=wayland;WAYLAND_DISPLAY=${GAMES_WAYLAND_SOCKET};QT_IM_MODULE=compose;${GAMES_TEST_ENVIRONMENT};${GAMES_WAYLAND_SANITIZE_ENVIRONMENT}"
                       FIXTURES_REQUIRED wayland LABELS wayland TIMEOUT 300)
endfunction()

# A window test once more at Qt's scale factor 2, offscreen: the checks that
# read the drawn pixels (digits clear of borders, arrow sizes, edges left
# whole) scale their bounds with the picture.
function(add_scale2_test name)
  add_test(NAME ${name}_scale2 COMMAND ${name})
  set_tests_properties(${name}_scale2 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2;${GAMES_TEST_ENVIRONMENT}"
                       LABELS unit TIMEOUT 300)
endfunction()

# One game, from its folder:
#   add_game(PROGRAM RULES <sources> WINDOWS <sources> [SCALED <tests>])
# builds <folder>_rules (the rules: Qt Core, Qt Gui for its colours, and the
# toolkit's number readings; nothing that draws), <folder>_game (the windows: the
# rules and the toolkit), the program from main.cpp, and a window test of each
# tests/test_*.cpp (test_x.cpp makes test_x), each also on Wayland, and those
# named in SCALED also at scale factor 2. Each library sees only its own
# folder: a game's rules reach no window and no other game, a game's windows no
# other game.
function(add_game program)
  cmake_parse_arguments(PARSE_ARGV 1 game "" "" "RULES;WINDOWS;SCALED")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)

  add_library(${folder}_rules STATIC ${game_RULES})
  target_include_directories(${folder}_rules PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${folder}_rules PUBLIC formkit_core Qt6::Gui)

  add_library(${folder}_game STATIC ${game_WINDOWS})
  target_link_libraries(${folder}_game PUBLIC ${folder}_rules formkit)

  add_executable(${program} main.cpp)
  target_link_libraries(${program} PRIVATE ${folder}_game)

  # The game's window tables, written down once for the checks from outside
  # (tests/desktop/tables.py), as the header windowtables.h its layout tests read.
  set(tables_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(tables_package ${PROJECT_SOURCE_DIR}/tests)
  add_custom_command(
    OUTPUT ${tables_dir}/windowtables.h
    COMMAND Python3::Interpreter -B -m tests.desktop.tables_header ${program} ${tables_dir}/windowtables.h
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${tables_package}/__init__.py ${tables_package}/desktop/__init__.py
            ${tables_package}/desktop/tables_header.py ${tables_package}/desktop/tables.py
            ${tables_package}/desktop/tablerows.py
    COMMENT "${program}'s window tables for its layout tests, from tests/desktop/tables.py"
    VERBATIM)
  add_custom_target(${folder}_window_tables DEPENDS ${tables_dir}/windowtables.h)

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp)
  foreach(source IN LISTS tests)
    get_filename_component(test ${source} NAME_WE)
    add_game_test(${test} ${source})
    target_link_libraries(${test} PRIVATE ${folder}_game)
    target_include_directories(${test} PRIVATE ${tables_dir})
    add_dependencies(${test} ${folder}_window_tables)
  endforeach()
  foreach(test IN LISTS game_SCALED)
    if(NOT TARGET ${test})
      message(FATAL_ERROR "add_game(${program}): SCALED names ${test}, but ${folder}/tests has no ${test}.cpp")
    endif()
    add_scale2_test(${test})
  endforeach()
endfunction()

# What a game of games.list needs beside its folder, each piece a file: the
# project's own words when one is missing, at configure time, instead of a game
# that silently goes without its menu entry, its desktop checks or its benchmark.
function(check_game_pieces program folder)
  string(TOLOWER ${program} id_name)
  set(id ${GAMES_APP_ID_PREFIX}.${id_name})
  set(pieces
    "its scalable icon=packaging/icons/scalable/${id}.svg"
    "its 48x48 icon=packaging/icons/48x48/${id}.png"
    "its 256x256 icon=packaging/icons/256x256/${id}.png"
    "its menu entry=packaging/applications/${id}.desktop"
    "its metadata=packaging/metainfo/${id}.metainfo.xml"
    "its manual page=packaging/man/en/${program}.6.in"
    "its Japanese manual page=packaging/man/ja/${program}.6.in"
    "its benchmark program=bench/games/${program}_bench.cpp")
  set(missing "")
  foreach(piece IN LISTS pieces)
    string(REGEX MATCH "^([^=]*)=(.*)$" _ "${piece}")
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_2})
      list(APPEND missing "${CMAKE_MATCH_1} (${CMAKE_MATCH_2})")
    endif()
  endforeach()
  # Pieces that are entries in a shared file (or in any file of a folder's
  # pattern): the window table and the play of the desktop checks, the speech
  # play, the exit scenarios (their CMake entry and their steps), the layout
  # test, the benchmark's states and the screenshot steps.
  string(TOUPPER ${program} table_name)
  string(TOLOWER ${program} scenario_prefix)
  set(entries
    "its window table ${table_name} in tests/desktop/tables.py=tests/desktop/tables.py=\n${table_name} = "
    "its window check in tests/desktop/check_windows.py=tests/desktop/check_windows.py=\"${program}\": check_"
    "its speech play in tests/desktop/check_speech.py=tests/desktop/check_speech.py=\"${program}\": play_"
    "its exit scenarios in tests/exits/CMakeLists.txt=tests/exits/CMakeLists.txt= ${program}:"
    "its exit scenarios' steps in tests/exits/exits.py (def ${scenario_prefix}_...)=tests/exits/exits.py=\ndef ${scenario_prefix}_"
    "its layout test (addLayoutRows(tables::${table_name}...) in ${folder}/tests)=${folder}/tests/test_*.cpp=addLayoutRows(tables::${table_name}"
    "its busiest and idle states in bench/runner/catalogue.h=bench/runner/catalogue.h=\"${program}\""
    "its screenshots in scripts/screenshots.sh=scripts/screenshots.sh=    ${program})")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([^=]*)=([^=]*)=(.*)$" _ "${entry}")
    set(what "${CMAKE_MATCH_1}")
    set(needle "${CMAKE_MATCH_3}")
    file(GLOB files ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_2})
    set(text "")
    foreach(file IN LISTS files)
      # Configure runs again when one of them changes.
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      file(READ ${file} file_text)
      string(APPEND text "${file_text}")
    endforeach()
    string(FIND "${text}" "${needle}" at)
    if(at EQUAL -1)
      list(APPEND missing "${what}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "games.list lists ${program} (${folder}/), but it lacks:\n  ${missing_text}\n"
                        "docs/ARCHITECTURE.md, \"Adding a game\", says what each piece is.")
  endif()
endfunction()

# The rules' numbers for the texts that tell them (the manual pages, the
# metadata): every "constexpr int kName = value;" of <folder>/*rules.h becomes
# RULE_<program>_kName, and RULE_<program>_kName_seconds the same number of
# milliseconds in seconds ("0.8"). A few numbers the texts tell are sums or
# products of the rules' ones; they are made here, from those. Changing a rule
# changes every text that names it at the next build.
function(ms_to_seconds ms out)
  math(EXPR whole "${ms} / 1000")
  math(EXPR rest "${ms} % 1000")
  if(rest EQUAL 0)
    set(${out} ${whole} PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${rest}" digits)
  while(digits LESS 3)
    string(PREPEND rest 0)
    math(EXPR digits "${digits} + 1")
  endwhile()
  string(REGEX REPLACE "0+$" "" rest "${rest}")
  set(${out} "${whole}.${rest}" PARENT_SCOPE)
endfunction()

function(read_game_rules program folder)
  file(GLOB headers ${PROJECT_SOURCE_DIR}/${folder}/*rules.h)
  foreach(header IN LISTS headers)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    file(STRINGS ${header} lines REGEX "^constexpr int k[A-Za-z0-9]+ = -?[0-9]+;")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "^constexpr int (k[A-Za-z0-9]+) = (-?[0-9]+);" _ "${line}")
      set(RULE_${program}_${CMAKE_MATCH_1} ${CMAKE_MATCH_2} PARENT_SCOPE)
      set(value_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
      ms_to_seconds(${CMAKE_MATCH_2} seconds)
      set(RULE_${program}_${CMAKE_MATCH_1}_seconds ${seconds} PARENT_SCOPE)
    endforeach()
  endforeach()
  # roded's points at its two faster speeds, the highest reel digit of Pelkora,
  # and how long dido's row stays up once whole.
  if(DEFINED value_kBasePoints AND DEFINED value_kBonusPoints)
    math(EXPR fast "${value_kBasePoints} + ${value_kBonusPoints}")
    math(EXPR fastest "${value_kBasePoints} + 2 * ${value_kBonusPoints}")
    set(RULE_${program}_fast_points ${fast} PARENT_SCOPE)
    set(RULE_${program}_fastest_points ${fastest} PARENT_SCOPE)
  endif()
  if(DEFINED value_kReelWrapsAt)
    math(EXPR highest "${value_kReelWrapsAt} - 1")
    set(RULE_${program}_highest_digit ${highest} PARENT_SCOPE)
  endif()
  if(DEFINED value_kHideTick AND DEFINED value_kHideTicks)
    math(EXPR hide "${value_kHideTick} * ${value_kHideTicks}")
    ms_to_seconds(${hide} hide_seconds)
    set(RULE_${program}_hide_seconds ${hide_seconds} PARENT_SCOPE)
  endif()
endfunction()

# A text configured with the rules' numbers names only numbers the rules have:
# a misspelt or vanished @RULE_...@ stops configure instead of leaving a gap.
function(check_rule_names file)
  file(READ ${file} text)
  string(REGEX MATCHALL "@RULE_[A-Za-z0-9_]+@" names "${text}")
  list(REMOVE_DUPLICATES names)
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^@(.*)@$" "\\1" variable "${name}")
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "${file} names ${name}, which no rules header defines "
                          "(cmake/Games.cmake, read_game_rules)")
    endif()
  endforeach()
endfunction()
