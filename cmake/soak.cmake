# ordline-soak: the long randomized soak of the frame loop (tools/soak/).
# Usage: ordline-soak FRAMES SEED [heap|arena|mixed] [WIDTHxHEIGHT] [DEPTH]
add_executable(ordline-soak ${CMAKE_SOURCE_DIR}/tools/soak/soak_main.cpp
                            ${CMAKE_SOURCE_DIR}/tools/soak/soak_driver.cpp)
target_include_directories(ordline-soak PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(ordline-soak PRIVATE ordline_lib)
if(ORDLINE_SANITIZE)
  # Mesa's driver must stay loaded until LeakSanitizer has looked (as in the GL tests).
  target_sources(ordline-soak PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/noop_dlclose.cpp)
endif()
