# Tests of the battle screen's windows, menus, party window and gauges, on the
# kit's test mode.
find_package(PNG REQUIRED)

add_executable(battle_window_tests)
target_sources(battle_window_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/enemy_party_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gauge_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msg_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_party_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_fixture.cpp
)
target_link_libraries(battle_window_tests PRIVATE battle_logic olv_test_screen PNG::PNG GTest::gtest_main)
olv_defaults(battle_window_tests CP932)
gtest_discover_tests(battle_window_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
