# Fuzz targets of the parsers, one racing_fuzz_target() each:
#   racing_fuzz_target(<name> SOURCES <entry point .cpp> LIBS <libraries> SEEDS <files or folders>)
# Seeds may be folders of the generated sample data (${RACING_SAMPLE_ROOT}) or tests/fixtures.
racing_fuzz_target(materials_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/materials_text_fuzz.cpp
  LIBS ${RACING_ENGINE_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/materials_text)
racing_fuzz_target(wav SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/wav_fuzz.cpp LIBS platform SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/wav)
racing_fuzz_target(config_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/config_text_fuzz.cpp
  LIBS ${RACING_GAME_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/config_text CASES 1000)
racing_fuzz_target(menu_strings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/menu_strings_fuzz.cpp
  LIBS ${RACING_GAME_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/menu_strings)
