# ordline-bench: Google Benchmark over scripted views (bench/*.cpp, one main).
if(benchmark_FOUND)
  file(GLOB ORDLINE_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  # The random descents are the tests' own (tests/support/descent*), so that a
  # benchmark's descents are the ones the tests place and draw.
  add_executable(ordline-bench ${ORDLINE_BENCH_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/descent.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/descent_engine.cpp)
  target_include_directories(ordline-bench PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(ordline-bench PRIVATE ordline_lib benchmark::benchmark)
endif()
