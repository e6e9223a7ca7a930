# make install (or cmake --install): the game under bin/, its data under
# share/woodcutter/data (the program finds it from its own folder), a desktop entry and its icon.
include(GNUInstallDirs)

if(TARGET woodcutter)
  install(TARGETS woodcutter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/woodcutter/data)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/woodcutter.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon is the sprite painter's first axe.
install(FILES ${PROJECT_SOURCE_DIR}/data/sprites/axe_0.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME woodcutter.png)
