# ordline-bench: Google Benchmark over scripted views (bench/*.cpp, one main).
if(benchmark_FOUND)
  file(GLOB ORDLINE_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  add_executable(ordline-bench ${ORDLINE_BENCH_SOURCES})
  target_include_directories(ordline-bench PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(ordline-bench PRIVATE ordline_lib benchmark::benchmark)
endif()
