# PNG pictures of frames (ordline --png, the P key) are written with libpng.
find_package(PNG REQUIRED)
target_link_libraries(ordline_lib PUBLIC PNG::PNG)
