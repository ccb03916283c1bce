# The battle screen's framed windows, menus, party window and gauges.
target_sources(battle_logic PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/atb_gauge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932_cut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enemy_party_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/info_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msg_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_party_window.cpp
)
