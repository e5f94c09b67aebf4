# The game-scene frame plays scene 0 through the autoplay bot.
target_link_libraries(${BENCH_TARGET} PRIVATE trubelix_bot)
