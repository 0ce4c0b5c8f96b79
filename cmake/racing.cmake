# Helpers shared by every folder's CMakeLists.txt.

# racing_subsystem(<target> [DEPS <targets>...] [FORCE_LINK <files>...])
# One static library per folder, made of every .cpp file in it (new files are picked up on reconfigure).
# DEPS are the layers or rooms below it; the libraries link in that order, never as a rescanned group.
# FORCE_LINK names the folder's files that define what a lower layer declares and calls (the engine's
# calls into the game, game_hooks.h): they are built as an object library whose objects stand on every
# consumer's link line before all libraries, so those definitions are there whatever the link order.
function(racing_subsystem target)
  cmake_parse_arguments(ARG "" "" "DEPS;FORCE_LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(forced)
  foreach(file ${ARG_FORCE_LINK})
    list(APPEND forced ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(forced)
    list(REMOVE_ITEM sources ${forced})
  endif()
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    if(NOT EXISTS ${placeholder})
      file(WRITE ${placeholder} "// This folder has no code yet.\n")
    endif()
    set(sources ${placeholder})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(forced)
    add_library(${target}_forced OBJECT ${forced})
    target_include_directories(${target}_forced PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_forced PUBLIC ${ARG_DEPS})
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${target}_forced>)
    add_dependencies(${target} ${target}_forced)
  endif()
endfunction()

# racing_test_runner(<target>)
# CTest runs the test program through scripts/run-test-program.sh, which gives it (and the programs it
# starts) the sanitizer setting that keeps the leak check's tracer from crashing (see the script).
function(racing_test_runner target)
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/run-test-program.sh)
endfunction()

# racing_test_suite(<name> DIR <folder under tests/> LIBS <targets>... [SHARDS <n>] [ALONE <gtest filter>]
#                   [TOGETHER <entry>=<gtest filter>...] [LOCKED <gtest filter> LOCK <resource>])
# One GoogleTest program per test folder. Its cases run together in one process, or split by GoogleTest's
# sharding over SHARDS processes (CTest entries <name>.shard<i>, so that a big program's cases spread
# over the cores); the cases are independent of each other and of their order. Cases that match ALONE
# (each runs a whole race or starts a whole program) are registered one by one, each in a process of its
# own, and start before the shared processes. Each TOGETHER item is one CTest entry <entry> whose process
# runs the cases its filter matches (whole-race cases that read one race the process runs once, say):
# they leave the ALONE and shared processes, start like ALONE, and the entry fails when its filter
# matches no case. Cases that match LOCKED (cases that bind fixed ports, say) are also registered one by
# one and hold the CTest resource lock LOCK while they run; they start before everything else, since one
# after another they may be a long chain. A failing entry's output names the failing cases (GoogleTest's
# summary). Entry costs are seconds (CTest starts the costliest first): these are the defaults of each
# kind, racing_test_seconds names the longest entries' own.
function(racing_test_suite name)
  cmake_parse_arguments(ARG "" "DIR;SHARDS;ALONE;LOCKED;LOCK" "LIBS;TOGETHER" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest)
  # Test files compile in batches (unity build): each file pays GoogleTest's headers and the inline
  # code it instantiates once per batch instead of once per file, two thirds of the test programs'
  # build time. A file's anonymous-namespace names must therefore not clash with its neighbours'.
  # Their batch size is their own (the product's is RACING_UNITY_BATCH): 0 compiles them one by one.
  if(RACING_TEST_UNITY_BATCH GREATER 0)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${RACING_TEST_UNITY_BATCH})
  else()
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  if(RACING_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM test_support)
  endif()
  racing_test_runner(${name})
  set(environment "RACING_SAMPLE_ROOT=${RACING_SAMPLE_ROOT}")

  # What runs apart, as a GoogleTest negative filter for the shared processes.
  set(apart)
  if(ARG_ALONE)
    list(APPEND apart ${ARG_ALONE})
  endif()
  if(ARG_LOCKED)
    list(APPEND apart ${ARG_LOCKED})
  endif()
  set(together)
  foreach(item ${ARG_TOGETHER})
    string(REGEX REPLACE "=.*" "" entry "${item}")
    string(REGEX REPLACE "^[^=]*=" "" filter "${item}")
    list(APPEND together ${filter})
    add_test(NAME ${entry} COMMAND ${name} --gtest_filter=${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}" COST 20
      FAIL_REGULAR_EXPRESSION "\\] 0 tests from 0 test suites ran")
  endforeach()
  list(APPEND apart ${together})
  string(REPLACE ";" ":" apart "${apart}")
  if(ARG_ALONE)
    set(not_alone ${ARG_LOCKED} ${together})
    string(REPLACE ";" ":" not_alone "${not_alone}")
    set(alone_filter "${ARG_ALONE}")
    if(not_alone)
      set(alone_filter "${ARG_ALONE}-${not_alone}")
    endif()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${alone_filter}"
      PROPERTIES ENVIRONMENT "${environment}" COST 15 PROCESSORS 2)
  endif()
  if(ARG_LOCKED)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${ARG_LOCKED}"
      PROPERTIES ENVIRONMENT "${environment}" RESOURCE_LOCK ${ARG_LOCK} COST 1000 PROCESSORS 2)
  endif()

  set(shared_args)
  if(apart)
    set(shared_args "--gtest_filter=-${apart}")
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS_EQUAL 1)
    add_test(NAME ${name} COMMAND ${name} ${shared_args} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" COST 5)
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard} COMMAND ${name} ${shared_args} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}.shard${shard} PROPERTIES COST 5 ENVIRONMENT
        "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  endif()
endfunction()

# racing_entry_property(<file name> <property> <entry>=<value>...)
# Sets a CTest property of named entries of this folder. Entries that exist when CMake runs get theirs
# directly; the cases GoogleTest lists after the build get theirs from <file name>, which CTest reads
# after that list. A name that matches no entry changes nothing.
function(racing_entry_property file_name property)
  set(later "# Written by racing_entry_property (cmake/racing.cmake).\n")
  foreach(item ${ARGN})
    string(REGEX REPLACE "=.*" "" entry "${item}")
    string(REGEX REPLACE "^[^=]*=" "" value "${item}")
    if(TEST "${entry}")
      set_tests_properties("${entry}" PROPERTIES ${property} ${value})
    else()
      string(APPEND later "set_tests_properties([=[${entry}]=] PROPERTIES ${property} ${value})\n")
    endif()
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${file_name})
  file(WRITE ${file} "${later}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# racing_test_seconds(<entry>=<seconds>...)
# The seconds the longest CTest entries of this folder take, as their CTest cost. CTest starts entries
# in descending cost and learns each entry's time from a build folder's earlier runs; a fresh folder (a
# CI run) has none, and without these the longest entries would start wherever the rest put them and
# the last of them run on alone at the end.
function(racing_test_seconds)
  racing_entry_property(listed_entry_seconds.cmake COST ${ARGN})
endfunction()

# racing_waiting_tests(<entry>...)
# Half cores. scripts/run-tests.sh gives CTest two slots per core (ctest -j 2*nproc) and every entry of
# this folder takes two of them, one core, except the entries named here, which take one: real-time runs
# that mostly wait (programs that talk over a LAN of network namespaces at their own pace and use under
# half a core between them), so that two of them share a core instead of leaving half of each idle.
# Every entry that exists when CMake runs and asks for no number of its own is set to two here (so call
# this after the folder's last add_test); racing_test_suite registers the cases GoogleTest lists after
# the build with two.
function(racing_waiting_tests)
  get_property(entries DIRECTORY PROPERTY TESTS)
  foreach(entry ${entries})
    get_test_property("${entry}" PROCESSORS processors)
    if(NOT processors)
      set_tests_properties("${entry}" PROPERTIES PROCESSORS 2)
    endif()
  endforeach()
  set(items)
  foreach(entry ${ARGN})
    list(APPEND items "${entry}=1")
  endforeach()
  racing_entry_property(waiting_entries.cmake PROCESSORS ${items})
endfunction()

# A libFuzzer build instruments every library (coverage for libFuzzer's feedback, and the sanitizers,
# which stop at the first undefined behaviour); only the libfuzzer_<name> programs link libFuzzer itself.
if(RACING_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# racing_fuzz_target(<name> SOURCES <files>... LIBS <targets>... SEEDS <files or folders>... [CASES <n>] [SECONDS <t>])
# A parser's fuzz entry point (LLVMFuzzerTestOneInput). In the normal build it is linked with our small
# mutation driver and run by CTest over its seeds for a bounded number of cases (CASES, 2000 unless
# given) and a bounded time (SECONDS, 20 unless given: the mutated cases stop there on a slow machine);
# with RACING_LIBFUZZER (clang) it is also built as a libFuzzer program for long runs.
function(racing_fuzz_target name)
  cmake_parse_arguments(ARG "" "CASES;SECONDS" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT ARG_CASES)
    set(ARG_CASES 2000)
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS} fuzz_mutation_driver)
  racing_test_runner(fuzz_${name})
  add_test(NAME fuzz.${name} COMMAND fuzz_${name} --cases ${ARG_CASES} --seconds ${ARG_SECONDS} ${ARG_SEEDS})
  if(RACING_LIBFUZZER)
    add_executable(libfuzzer_${name} ${ARG_SOURCES})
    target_compile_options(libfuzzer_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(libfuzzer_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(libfuzzer_${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()
