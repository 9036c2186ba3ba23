# PNG pictures of frames (ordline --png, the P key) are written with libpng.
find_package(PNG REQUIRED)
target_link_libraries(ordline_lib PUBLIC PNG::PNG)
if(ORDLINE_SANITIZE)
  # The picture tests run the viewer binary itself: Mesa's driver must stay
  # loaded until LeakSanitizer has looked (as in the GL tests and the soak).
  target_sources(ordline PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/noop_dlclose.cpp)
endif()
