# Desktop installation: the two programs in bin/, a menu entry and an icon of
# our own under share/.
include(GNUInstallDirs)
install(TARGETS ordline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ordline-calc)
  install(TARGETS ordline-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/ordline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/ordline.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
