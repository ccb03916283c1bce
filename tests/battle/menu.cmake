# Tests of the display manager, the command menu and target choice, and
# whole-screen golden pictures, on the kit's test mode. OLV_UPDATE_GOLDEN=1
# rewrites the golden pictures instead of comparing.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

add_executable(battle_menu_tests)
target_sources(battle_menu_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_menu_keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_menu_target_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_menu_turn_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_manager_draw_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_manager_setup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/golden_screens_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_fixture.cpp
)
target_compile_definitions(battle_menu_tests PRIVATE
  OLV_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden"
  OLV_SOURCE_RES="${PROJECT_SOURCE_DIR}/res")
target_link_libraries(battle_menu_tests PRIVATE battle_core_fixture PNG::PNG ZLIB::ZLIB GTest::gtest_main)
olv_defaults(battle_menu_tests CP932)
gtest_discover_tests(battle_menu_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
