# Fuzz targets of the parsers, one racing_fuzz_target() each:
#   racing_fuzz_target(<name> SOURCES <entry point .cpp> LIBS <libraries> SEEDS <files or folders>)
# Seeds may be folders of the generated sample data (${RACING_SAMPLE_ROOT}) or tests/fixtures.
racing_fuzz_target(materials_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/materials_text_fuzz.cpp
  LIBS ${RACING_ENGINE_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/materials_text)
racing_fuzz_target(wav SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/wav_fuzz.cpp LIBS platform SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/wav)
racing_fuzz_target(config_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/config_text_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/config_text CASES 1000)
racing_fuzz_target(menu_strings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/menu_strings_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/menu_strings)

# Seeds of the picture and archive readers, made by the picture and archive writers at build time.
add_executable(fuzz_seedgen ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seedgen.cpp)
target_link_libraries(fuzz_seedgen PRIVATE tools_pictures tools_mrg)
set(RACING_FUZZ_SEEDS ${CMAKE_CURRENT_BINARY_DIR}/fuzz_seeds)
add_custom_command(OUTPUT ${RACING_FUZZ_SEEDS}/.complete
  COMMAND fuzz_seedgen ${RACING_FUZZ_SEEDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${RACING_FUZZ_SEEDS}/.complete
  DEPENDS fuzz_seedgen)
add_custom_target(fuzz_seeds ALL DEPENDS ${RACING_FUZZ_SEEDS}/.complete)
racing_fuzz_target(pictures SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/picture_fuzz.cpp LIBS ${RACING_ENGINE_TEST_LINK}
  SEEDS ${RACING_FUZZ_SEEDS}/pictures)
racing_fuzz_target(merged_archive SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/merged_archive_fuzz.cpp LIBS ${RACING_ENGINE_TEST_LINK}
  SEEDS ${RACING_FUZZ_SEEDS}/archives)

# Seeds of the shape data reader: hand-built older and current chunks.
add_executable(fuzz_shape_data_seedgen ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/shape_data_seedgen.cpp)
target_include_directories(fuzz_shape_data_seedgen PRIVATE ${PROJECT_SOURCE_DIR})
set(RACING_SHAPE_DATA_SEEDS ${CMAKE_CURRENT_BINARY_DIR}/fuzz_seeds_shape_data)
add_custom_command(OUTPUT ${RACING_SHAPE_DATA_SEEDS}/.complete
  COMMAND fuzz_shape_data_seedgen ${RACING_SHAPE_DATA_SEEDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${RACING_SHAPE_DATA_SEEDS}/.complete
  DEPENDS fuzz_shape_data_seedgen)
add_custom_target(fuzz_shape_data_seeds ALL DEPENDS ${RACING_SHAPE_DATA_SEEDS}/.complete)
racing_fuzz_target(shape_data SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/shape_data_fuzz.cpp LIBS ${RACING_ENGINE_TEST_LINK}
  SEEDS ${RACING_SHAPE_DATA_SEEDS})
racing_fuzz_target(lmanim SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/lmanim_fuzz.cpp
  LIBS ${RACING_ENGINE_TEST_LINK} tools_pictures
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/lmanim_seeds ${RACING_SAMPLE_ROOT}/data/lmanim/Rider.lmanim CASES 600)
racing_fuzz_target(venue_info SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/venue_info_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${RACING_SAMPLE_ROOT}/../levelfixtures/LEVELS CASES 500)
racing_fuzz_target(terrain_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/terrain_text_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/terrain_text CASES 1000)
racing_fuzz_target(collision_mesh SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/collision_mesh_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/collision_mesh CASES 1000)
racing_fuzz_target(race_params SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/race_params_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/race_params CASES 1000)
racing_fuzz_target(level_info SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/level_info_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/level_info CASES 1000)
racing_fuzz_target(level_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/level_text_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/checkpoints ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/scenery_placement CASES 1000)
racing_fuzz_target(impact_record SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/impact_record_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/impact_record CASES 1000)
racing_fuzz_target(game_event_wire SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/game_event_wire_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/game_event_wire CASES 1000)
racing_fuzz_target(session_dispatch SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/session_dispatch_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/session_datagrams CASES 2000)
racing_fuzz_target(master_reply SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/master_reply_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/master_replies CASES 2000)
racing_fuzz_target(credits_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/credits_text_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/credits_text)
racing_fuzz_target(pre_level_info SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/pre_level_info_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/pre_level_info CASES 1000)
racing_fuzz_target(best_race SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/best_race_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/best_race CASES 1000)
racing_fuzz_target(ai_lap SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ai_lap_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ai_lap CASES 1000)
racing_fuzz_target(championship_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/championship_text_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/championship_text)
racing_fuzz_target(user_progress SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/user_progress_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/user_progress)
racing_fuzz_target(highscore_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/highscore_file_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/highscore_file CASES 1000)
racing_fuzz_target(replay_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/replay_file_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/replay CASES 300)
racing_fuzz_target(lobby_messages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/lobby_messages_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/lobby_messages CASES 2000)
racing_fuzz_target(join_handling SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/join_handling_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/join_handling CASES 2000)
racing_fuzz_target(player_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/player_list_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/player_list CASES 2000)
racing_fuzz_target(mapcycle_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/mapcycle_text_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/mapcycle_text CASES 2000)
racing_fuzz_target(host_console SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/host_console_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/host_console CASES 2000)

# The seed of the video decoder: a small MPEG-1 program stream encoded at build time.
add_executable(fuzz_video_seedgen ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/video_seedgen.cpp)
target_include_directories(fuzz_video_seedgen PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(fuzz_video_seedgen PRIVATE tools_video)
set(RACING_VIDEO_SEEDS ${CMAKE_CURRENT_BINARY_DIR}/fuzz_seeds_video)
add_custom_command(OUTPUT ${RACING_VIDEO_SEEDS}/.complete
  COMMAND fuzz_video_seedgen ${RACING_VIDEO_SEEDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${RACING_VIDEO_SEEDS}/.complete
  DEPENDS fuzz_video_seedgen)
add_custom_target(fuzz_video_seeds ALL DEPENDS ${RACING_VIDEO_SEEDS}/.complete)
racing_fuzz_target(video SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/video_fuzz.cpp LIBS platform
  SEEDS ${RACING_VIDEO_SEEDS} CASES 300)
racing_fuzz_target(race_wire SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/race_wire_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/race_wire CASES 2000)
racing_fuzz_target(endpoints_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/endpoints_file_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/endpoints_file CASES 2000)
racing_fuzz_target(scrambled_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/scrambled_text_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/scrambled_text CASES 2000)
racing_fuzz_target(socket_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/socket_frame_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/socket_frame CASES 1000)
racing_fuzz_target(online_reply SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/online_reply_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/online_reply CASES 3000)
racing_fuzz_target(translation_page SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/translation_page_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/translation_page CASES 2000)
racing_fuzz_target(ad_server_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ad_server_list_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ad_server_list CASES 2000)
racing_fuzz_target(ad_picture_request SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ad_picture_request_fuzz.cpp
  LIBS ${RACING_GAME_TEST_LINK} SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ad_picture_request CASES 2000)
