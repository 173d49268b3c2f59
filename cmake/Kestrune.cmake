# Everything above the model: the platform layer, the rule libraries, the program,
# the self-check, tests, test tools and benchmarks.

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network DBus)
find_package(PkgConfig REQUIRED)
set(CMAKE_AUTOMOC ON)

# Platform services: one interface per desktop service (kestrune_platform) and its Linux
# backend (kestrune_platform_linux). Only the layers that pick backends (the program's
# shell, the self-check, the test tools and tests) link the backends, so the layers
# between see the interfaces alone: the platform's layer links its headers one by one,
# leaving out platform/linux.
# The platform's own functions that every layer uses have their one Linux
# implementation built with the interfaces: the clock, the secure random source and the
# host name.
kestrune_sources(PLATFORM_SOURCES platform)
set(PLATFORM_OWN_SOURCES ${CMAKE_SOURCE_DIR}/platform/linux/SystemClock.cpp
  ${CMAKE_SOURCE_DIR}/platform/linux/SecureRandom.cpp ${CMAKE_SOURCE_DIR}/platform/linux/HostName.cpp)
add_library(kestrune_platform STATIC ${PLATFORM_SOURCES} ${PLATFORM_OWN_SOURCES})
file(GLOB PLATFORM_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/*.h)
kestrune_layer(kestrune_platform ${PLATFORM_HEADERS})
# The data sources: HTTPS over Qt Network, the clipboard through Qt Gui, the position
# through Qt Positioning (GeoClue2).
find_package(Qt6 REQUIRED COMPONENTS Positioning)
target_link_libraries(kestrune_platform PUBLIC kestrune_model Qt6::Core Qt6::DBus Qt6::Network Qt6::Gui
  Qt6::Positioning)

kestrune_sources(LINUX_BACKEND_SOURCES platform/linux)
list(REMOVE_ITEM LINUX_BACKEND_SOURCES ${PLATFORM_OWN_SOURCES})
add_library(kestrune_platform_linux STATIC ${LINUX_BACKEND_SOURCES})
kestrune_layer(kestrune_platform_linux platform/linux)
target_link_libraries(kestrune_platform_linux PUBLIC kestrune_platform)
# The Linux backends mix Qt with C libraries whose macros clash with it (Xlib's Status
# and None, glib's signals): in a unity build each stays a unit of its own.
set_source_files_properties(${LINUX_BACKEND_SOURCES} ${PLATFORM_OWN_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(AVAHI_CLIENT REQUIRED IMPORTED_TARGET avahi-client)
target_link_libraries(kestrune_platform_linux PRIVATE PkgConfig::LIBSECRET PkgConfig::AVAHI_CLIENT)
# The workspace: front and running applications from X11, wake from logind over D-Bus.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(kestrune_platform_linux PRIVATE PkgConfig::X11)
# The clipboard's selection, read on a thread of its own over xcb, its owners heard
# through XFixes.
pkg_check_modules(XCB_CLIPBOARD REQUIRED IMPORTED_TARGET xcb xcb-xfixes)
target_link_libraries(kestrune_platform_linux PRIVATE PkgConfig::XCB_CLIPBOARD)
# Keys through XTest, display power through DPMS (Xext), the desktop's appearance
# setting through GSettings (GIO).
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(kestrune_platform_linux PRIVATE PkgConfig::XTST PkgConfig::XEXT PkgConfig::GIO)
# Sound devices through the PulseAudio client library and its threaded main loop.
pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
target_link_libraries(kestrune_platform_linux PRIVATE PkgConfig::LIBPULSE)
# Calendars and task lists through Evolution Data Server; the version goes in the HTTPS
# client's User-Agent.
pkg_check_modules(LIBECAL REQUIRED IMPORTED_TARGET libecal-2.0 libedataserver-1.2)
target_link_libraries(kestrune_platform_linux PRIVATE PkgConfig::LIBECAL)
target_compile_definitions(kestrune_platform_linux PRIVATE KESTRUNE_VERSION="${PROJECT_VERSION}")

# The fetch program: the program's HTTPS requests run in it, one per run
# (platform/linux/ProcessHttpClient), so that the program itself never loads the TLS
# library. Qt Core and Network and the HTTPS client only. Installed in
# libexec/kestrune; in the build folder it lies beside the program. The program finds it
# by the way from its own folder, the same in every clone.
include(GNUInstallDirs)
add_executable(kestrune-fetch ${CMAKE_SOURCE_DIR}/platform/linux/fetch/main.cpp
  ${CMAKE_SOURCE_DIR}/platform/linux/QtHttpClient.cpp ${CMAKE_SOURCE_DIR}/platform/linux/FetchProtocol.cpp)
kestrune_layer(kestrune-fetch platform/HttpClient.h platform/linux)
target_link_libraries(kestrune-fetch PRIVATE Qt6::Core Qt6::Network nlohmann_json::nlohmann_json)
target_compile_definitions(kestrune-fetch PRIVATE KESTRUNE_VERSION="${PROJECT_VERSION}")
set_target_properties(kestrune-fetch PROPERTIES UNITY_BUILD OFF)
set(KESTRUNE_FETCH_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kestrune)
file(RELATIVE_PATH fetch_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/kestrune)
target_compile_definitions(kestrune_platform_linux PRIVATE KESTRUNE_FETCH_FROM_BINDIR="${fetch_from_bindir}")

# The rules of key actions and of live data, each over the platform interfaces.
kestrune_sources(ACTIONS_SOURCES actions)
kestrune_sources(LIVE_SOURCES live)
add_library(kestrune_actions STATIC ${ACTIONS_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
kestrune_layer(kestrune_actions actions)
target_link_libraries(kestrune_actions PUBLIC kestrune_platform)
add_library(kestrune_live STATIC ${LIVE_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
kestrune_layer(kestrune_live live)
target_link_libraries(kestrune_live PUBLIC kestrune_platform Qt6::Gui)

# The real services: the rules of actions/ and live/ over the platform interfaces, and
# the interfaces by which the server, the tray and the editor use them. What the program
# composes and hands to the server.
kestrune_sources(SERVICES_SOURCES services)
add_library(kestrune_services STATIC ${SERVICES_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
kestrune_layer(kestrune_services services)
target_link_libraries(kestrune_services PUBLIC kestrune_live kestrune_actions kestrune_platform)

# The loaded deck: deck.json taken in, its revision and its changes, which the server,
# the editor and the program's shell all follow.
kestrune_sources(DECK_SOURCES deck)
add_library(kestrune_deck STATIC ${DECK_SOURCES})
kestrune_layer(kestrune_deck deck)
target_link_libraries(kestrune_deck PUBLIC kestrune_model kestrune_platform)

# The network service.
kestrune_sources(SERVER_SOURCES server)
add_library(kestrune_server STATIC ${SERVER_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
kestrune_layer(kestrune_server server)
target_link_libraries(kestrune_server PUBLIC kestrune_deck kestrune_services Qt6::Network Qt6::DBus)
# Data files (the Claude Code connector) live in share/kestrune beside the program's
# folder when installed; the build folder gets the same share/kestrune, a link to data/,
# so a program run from there finds them the same way and no path is compiled in.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share)
if(NOT EXISTS ${CMAKE_BINARY_DIR}/share/kestrune)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/share/kestrune SYMBOLIC)
endif()

# The self-check: an object library, so every group's registration is linked in.
kestrune_sources(SELFCHECK_SOURCES selfcheck)
add_library(kestrune_selfcheck OBJECT ${SELFCHECK_SOURCES})
kestrune_layer(kestrune_selfcheck selfcheck)
target_link_libraries(kestrune_selfcheck PUBLIC kestrune_app kestrune_editor kestrune_server kestrune_platform_linux)

# The deck editor: its edit operations and tables without Qt (editor/core), and its
# widgets.
kestrune_sources(EDITOR_CORE_SOURCES editor/core)
add_library(kestrune_editor_core STATIC ${EDITOR_CORE_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
kestrune_layer(kestrune_editor_core editor/core)
target_link_libraries(kestrune_editor_core PUBLIC kestrune_model)
kestrune_sources(EDITOR_SOURCES editor editor/window editor/inspector editor/sheets)
add_library(kestrune_editor STATIC ${EDITOR_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
kestrune_layer(kestrune_editor editor)
# The editor reaches the deck through the deck's owner and the desktop through the
# services; the server is not below it.
target_link_libraries(kestrune_editor PUBLIC kestrune_editor_core kestrune_deck kestrune_services Qt6::Widgets)

# The program: its shell (start-up, tray, panels, Settings) is a library the app tests
# link too; main.cpp alone makes the executable.
kestrune_sources(APP_SOURCES app)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
add_library(kestrune_app STATIC ${APP_SOURCES})
kestrune_layer(kestrune_app app)
target_link_libraries(kestrune_app PUBLIC kestrune_editor kestrune_server kestrune_services kestrune_platform_linux
  Qt6::Widgets Qt6::DBus PRIVATE PkgConfig::QRENCODE)
target_compile_definitions(kestrune_app PRIVATE KESTRUNE_VERSION="${PROJECT_VERSION}")
# The XEmbed tray check speaks Xlib, whose macros stay out of the batched sources.
set_source_files_properties(${CMAKE_SOURCE_DIR}/app/XEmbedTray.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_link_libraries(kestrune_app PRIVATE PkgConfig::X11)
add_executable(kestrune ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(kestrune PRIVATE kestrune_selfcheck kestrune_app)
add_dependencies(kestrune kestrune-fetch)
install(TARGETS kestrune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kestrune-fetch RUNTIME DESTINATION ${KESTRUNE_FETCH_DIR})
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrune)
install(FILES dist/kestrune.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/kestrune.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

if(KESTRUNE_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  # Qt Test puts the build and source folders on every compile line for QFINDTESTDATA,
  # which the tests do not use; dropped, so compile lines stay the same in every clone.
  get_target_property(QT_TEST_DEFINITIONS Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER QT_TEST_DEFINITIONS EXCLUDE REGEX "^QT_TESTCASE_")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${QT_TEST_DEFINITIONS}")
  if(KESTRUNE_BENCH)
    find_package(benchmark REQUIRED)
    # Peers of the line codec, measured on the same bytes in the wire benchmark.
    find_package(simdjson REQUIRED)
    find_package(RapidJSON REQUIRED)
  endif()
  include(GoogleTest)

  # Test doubles: fake platform backends and recording stand-ins. Linked by the tests and
  # the test tools only; the program never links them.
  kestrune_sources(TESTING_SOURCES testing)
  add_library(kestrune_testing STATIC ${TESTING_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  kestrune_layer(kestrune_testing testing)
  # The fakes stand in for the desktop; the machine's meters stay the real reader over a
  # fixture tree, so the test doubles see the Linux backends too.
  target_link_libraries(kestrune_testing PUBLIC kestrune_services kestrune_server kestrune_platform_linux)
  # The fakes share the quiet desktop's shape with the self-check: its header alone.
  target_include_directories(kestrune_testing PUBLIC ${KESTRUNE_LAYERS}/kestrune_selfcheck)

  # Test-only command-line tools; never installed.
  file(GLOB DEVTOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/devtool/*.cpp)
  add_executable(kestrune-devtool ${DEVTOOL_SOURCES})
  kestrune_layer(kestrune-devtool tools/devtool)
  target_link_libraries(kestrune-devtool PRIVATE kestrune_testing)

  file(GLOB TESTHOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/testhost/*.cpp)
  if(TESTHOST_SOURCES)
    add_executable(kestrune-testhost ${TESTHOST_SOURCES})
    kestrune_layer(kestrune-testhost tools/testhost)
    target_link_libraries(kestrune-testhost PRIVATE kestrune_testing kestrune_platform_linux)
  endif()

  # One GoogleTest program per source folder. Test files each keep helpers of their own
  # under the same names, so they are never batched into one unit; in the sanitizer
  # builds (KESTRUNE_TEST_PCH) they share one precompiled header of the heavy headers.
  option(KESTRUNE_TEST_PCH "Precompile the headers every test includes" OFF)
  # Where the tests find the source tree, the build tree and their helper programs: a
  # generated header that only the tests which need them include, so that no compile
  # line holds an absolute path and ccache serves a build of another clone of the
  # project as well (CCACHE_BASEDIR).
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-paths/TestPaths.h CONTENT "#pragma once
#define KESTRUNE_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\"
#define KESTRUNE_BINARY_DIR \"${CMAKE_BINARY_DIR}\"
#define KESTRUNE_QT_MENU_APP \"$<TARGET_FILE:test_platform_qtmenuapp>\"
#define KESTRUNE_CLIP_WRITER \"$<TARGET_FILE:test_server_clipwriter>\"
#define KESTRUNE_FETCH \"$<TARGET_FILE:kestrune-fetch>\"
")
  # The tests' shared helpers (tests/TestSupport.h and the like), by their paths from the
  # top folder.
  add_library(kestrune_test_support INTERFACE)
  kestrune_layer(kestrune_test_support tests)
  set(TEST_LIBRARIES kestrune_testing kestrune_platform_linux kestrune_test_support Qt6::Widgets Qt6::Test GTest::gtest
    GTest::gtest_main)
  # Only the tests of the windows and of the self-check need those libraries (a sanitizer
  # run of the other tests builds none of them).
  set(TEST_LIBRARIES_WINDOWS kestrune_app kestrune_editor kestrune_selfcheck)
  # The tests' own code is compiled unoptimised: what they exercise is the optimised
  # libraries, and optimising the test bodies (large functions of assertion macros) cost
  # more than half of each build, above all under the sanitizers.
  set(TEST_COMPILE_OPTIONS -O0)
  if(KESTRUNE_TEST_PCH)
    # An executable like the tests (position-independent the same way), owning the header.
    add_executable(kestrune_test_pch ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    target_compile_options(kestrune_test_pch PRIVATE ${TEST_COMPILE_OPTIONS})
    target_link_libraries(kestrune_test_pch PRIVATE ${TEST_LIBRARIES})
    target_precompile_headers(kestrune_test_pch PRIVATE
      <gtest/gtest.h> <nlohmann/json.hpp>
      <filesystem> <fstream> <functional> <map> <optional> <string> <vector>
      <QCoreApplication> <QObject> <QString>)
  endif()
  # One test process per suite, not per case: a process pays for Qt, fonts and the test
  # program's start-up once for all its cases, which is most of the time of a small case
  # (and far more under the sanitizers). The suites are read from the sources when CMake
  # runs, and a changed test file makes it read them again; ctest names each test after
  # its suite and labels it with the folder (ctest -L server).
  # Suites whose cases each need a process of their own: they point the process at new
  # session or system buses, and Qt and GLib keep their first bus connections for the
  # process's life. A case that finds itself sharing a process says so, and that fails
  # its suite (below), so a suite missing here cannot pass by skipping.
  set(CASE_PER_PROCESS_SUITES AtspiMenuReader EdsCalendarStore GeoClueLocation LogindSession X11Clipboard)
  function(kestrune_test_suites target area)
    set(suites)
    foreach(src ${ARGN})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
      file(STRINGS ${src} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P)\\([ \t]*[A-Za-z0-9_]+")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*[A-Z_]+\\([ \t]*([A-Za-z0-9_]+).*" "\\1" suite "${line}")
        if(suite IN_LIST CASE_PER_PROCESS_SUITES
           AND line MATCHES "^[ \t]*TEST\\([ \t]*[A-Za-z0-9_]+[ \t]*,[ \t]*([A-Za-z0-9_]+)")
          set(name ${suite}.${CMAKE_MATCH_1})
          add_test(NAME ${name} COMMAND ${target} --gtest_filter=${name})
          set_tests_properties(${name} PROPERTIES LABELS ${area}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTRUNE_TEST_QUIET=1")
        endif()
        list(APPEND suites ${suite})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    # A case whose suite the line above cannot read would run nowhere: this test lists
    # the program's cases and fails on any suite not registered.
    string(REPLACE ";" " " listed "${suites}")
    add_test(NAME ${area}.suites COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cli/support/suites-covered.sh
      $<TARGET_FILE:${target}> "${listed}")
    set_tests_properties(${area}.suites PROPERTIES LABELS ${area})
    foreach(suite ${suites})
      if(suite IN_LIST CASE_PER_PROCESS_SUITES)
        continue()
      endif()
      # Plain suites, and parameterised ones (Prefix/Suite.Case/N).
      add_test(NAME ${suite} COMMAND ${target} --gtest_filter=${suite}.*:*/${suite}.*)
      set_tests_properties(${suite} PROPERTIES LABELS ${area}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTRUNE_TEST_QUIET=1"
        FAIL_REGULAR_EXPRESSION "needs a process of its own")
    endforeach()
  endfunction()
  foreach(area model platform deck services server actions live app editor selfcheck testing)
    file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${area}/*.cpp)
    if(KESTRUNE_SANITIZE STREQUAL "thread" AND area STREQUAL "platform")
      # Of the platform, ThreadSanitizer runs only the hand-off between worker threads and
      # the main thread; the rest of its tests are left out of that build.
      list(FILTER TEST_SOURCES INCLUDE REGEX "/MainThreadTest\\.cpp$")
    endif()
    if(TEST_SOURCES)
      add_executable(test_${area} ${TEST_SOURCES})
      set_target_properties(test_${area} PROPERTIES UNITY_BUILD OFF)
      target_link_libraries(test_${area} PRIVATE ${TEST_LIBRARIES})
      if(area MATCHES "^(app|editor|selfcheck)$")
        target_link_libraries(test_${area} PRIVATE ${TEST_LIBRARIES_WINDOWS})
      endif()
      target_include_directories(test_${area} PRIVATE ${CMAKE_BINARY_DIR}/test-paths)
      target_compile_options(test_${area} PRIVATE ${TEST_COMPILE_OPTIONS})
      # The platform tests compile against the C libraries' flags too (glib's -pthread),
      # which a shared precompiled header must match: they compile without it.
      if(KESTRUNE_TEST_PCH AND NOT area STREQUAL "platform")
        target_precompile_headers(test_${area} REUSE_FROM kestrune_test_pch)
      endif()
      kestrune_test_suites(test_${area} ${area} ${TEST_SOURCES})
    endif()
  endforeach()

  # The model's tests read the self-check's wire and edit fixtures (headers only).
  target_include_directories(test_model PRIVATE ${KESTRUNE_LAYERS}/kestrune_selfcheck)

  # The platform tests watch the keys that reach the X server through XInput 2.
  pkg_check_modules(XI REQUIRED IMPORTED_TARGET xi)
  target_link_libraries(test_platform PRIVATE PkgConfig::XI PkgConfig::X11)
  # The clipboard tests own the selection as another X client would.
  target_link_libraries(test_platform PRIVATE PkgConfig::XCB_CLIPBOARD)
  # So do the editor's shortcut-test tests.
  target_link_libraries(test_editor PRIVATE PkgConfig::XI PkgConfig::X11)
  # A Qt application with menus that the menu tests read and press.
  add_executable(test_platform_qtmenuapp ${CMAKE_SOURCE_DIR}/tests/platform/apps/QtMenuApp.cpp)
  target_link_libraries(test_platform_qtmenuapp PRIVATE Qt6::Widgets)
  add_dependencies(test_platform test_platform_qtmenuapp kestrune-fetch)
  # The calendar store's test writes into Evolution Data Server as another program would.
  target_link_libraries(test_platform PRIVATE PkgConfig::LIBECAL)
  # The end-to-end tests on the real backends watch X keys too and read the Qt
  # application's menus through the test host.
  target_link_libraries(test_server PRIVATE PkgConfig::XI PkgConfig::X11)
  # A copy marked by a password manager comes from a small Qt program of its own.
  add_executable(test_server_clipwriter ${CMAKE_SOURCE_DIR}/tests/server/apps/ClipWriter.cpp)
  target_link_libraries(test_server_clipwriter PRIVATE Qt6::Gui)
  add_dependencies(test_server test_platform_qtmenuapp test_server_clipwriter kestrune-testhost)

  # A screenshot of the X screen for the tray test.
  add_executable(test_xshot ${CMAKE_SOURCE_DIR}/tests/cli/support/XShot.cpp)
  target_link_libraries(test_xshot PRIVATE Qt6::Gui)

  # The layering, tried: each probe is a source of one line, an include, compiled with
  # the usage requirements of a layer's library (as that library's own files are) but
  # only when tests/cli/layering.sh builds it. An include of a layer below must compile;
  # one of a layer above, or beside, must not.
  set(LAYERING_PROBES
    "kestrune_model|platform/Subscribers.h|refused"
    "kestrune_platform|platform/linux/PosixProcessRunner.h|refused"
    "kestrune_platform_linux|live/NowPlayingRules.h|refused"
    "kestrune_actions|live/Permissions.h|refused"
    "kestrune_live|actions/MenuWalk.h|refused"
    "kestrune_live|server/Neighbours.h|refused"
    "kestrune_services|server/Server.h|refused"
    "kestrune_server|platform/linux/PosixProcessRunner.h|refused"
    "kestrune_server|editor/window/EditorContext.h|refused"
    "kestrune_editor_core|editor/GridGeometry.h|refused"
    "kestrune_editor|platform/linux/PosixProcessRunner.h|refused"
    "kestrune_editor|app/Migration.h|refused"
    "kestrune_editor|server/Server.h|refused"
    "kestrune_deck|server/Server.h|refused"
    "kestrune_app|selfcheck/SelfCheck.h|refused"
    "kestrune_live|platform/Subscribers.h|compiles"
    "kestrune_server|services/Interfaces.h|compiles"
    "kestrune_editor|deck/LoadedDeck.h|compiles"
    "kestrune_app|platform/linux/PosixProcessRunner.h|compiles")
  set(probes "")
  set(index 0)
  foreach(probe ${LAYERING_PROBES})
    string(REPLACE "|" ";" fields "${probe}")
    list(GET fields 0 library)
    list(GET fields 1 header)
    list(GET fields 2 expect)
    math(EXPR index "${index} + 1")
    set(target layering_probe_${index})
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layering/${target}.cpp CONTENT "#include \"${header}\"\n")
    add_library(${target} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/layering/${target}.cpp)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    target_link_libraries(${target} PRIVATE ${library})
    string(APPEND probes "${target} ${library} ${header} ${expect}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layering/probes.txt "${probes}")

  # Shell-level tests: each script gets the built programs in its environment.
  file(GLOB CLI_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/cli/*.sh)
  foreach(script ${CLI_TESTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME cli.${name} COMMAND bash ${script})
    set_tests_properties(cli.${name} PROPERTIES ENVIRONMENT
      "DEVTOOL=$<TARGET_FILE:kestrune-devtool>;KESTRUNE=$<TARGET_FILE:kestrune>;TESTHOST=${CMAKE_BINARY_DIR}/kestrune-testhost;XSHOT=$<TARGET_FILE:test_xshot>;SOURCE_DIR=${CMAKE_SOURCE_DIR};BUILD_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=offscreen;KESTRUNE_TEST_QUIET=1"
      LABELS cli)
    if(KESTRUNE_SANITIZE MATCHES "address")
      # Allocations made inside Qt are traced past its frames (it has no frame pointers),
      # so that a leak report names the function, and a suppression can name one function
      # rather than a whole library. Costly, so only for the program run whole here.
      set_tests_properties(cli.${name} PROPERTIES ENVIRONMENT_MODIFICATION
        "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0:malloc_context_size=16")
    endif()
  endforeach()
  # The whole program with its own buses, daemons and X server keeps to its time limits
  # only when the machine is not saturated by the other tests: these run on their own.
  foreach(name headless tray)
    if(TEST cli.${name})
      set_tests_properties(cli.${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()

  # Benchmarks: one program per file, run by `make bench`.
  if(KESTRUNE_BENCH)
    file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
    foreach(src ${BENCH_SOURCES})
      get_filename_component(name ${src} NAME_WE)
      add_executable(bench_${name} ${src})
      target_link_libraries(bench_${name} PRIVATE kestrune_testing kestrune_platform_linux kestrune_test_support
        kestrune_editor benchmark::benchmark)
      target_include_directories(bench_${name} PRIVATE ${CMAKE_BINARY_DIR}/test-paths)
    endforeach()
    add_dependencies(bench_program kestrune)
    # The idle benchmark's floor: a bare Qt program, linked with nothing of the project's.
    add_executable(idle-floor ${CMAKE_SOURCE_DIR}/bench/support/idle_floor.cpp)
    target_link_libraries(idle-floor PRIVATE Qt6::Core Qt6::Network)
    target_link_libraries(bench_wire PRIVATE simdjson::simdjson)
    target_include_directories(bench_wire SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
    # The press benchmark watches the X server's keys.
    target_link_libraries(bench_press PRIVATE PkgConfig::XI PkgConfig::X11)
    add_dependencies(bench_press kestrune-testhost)
    add_dependencies(bench_soundtolive kestrune-testhost)
    # The hostile benchmark serves a copy as another X client would.
    target_link_libraries(bench_hostile PRIVATE PkgConfig::XCB_CLIPBOARD)
  endif()
endif()
