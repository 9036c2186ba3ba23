# The soak shares its seeded user with the long run, ordline-soak (cmake/soak.cmake).
target_sources(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/soak/soak_driver.cpp)
target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
