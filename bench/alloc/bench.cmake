# The game benchmarks play through the autoplay bot.
target_link_libraries(${BENCH_TARGET} PRIVATE trubelix_bot)
