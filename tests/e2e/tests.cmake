# The end-to-end tests drive the autoplay bot and the replays.
target_link_libraries(${TEST_TARGET} PRIVATE trubelix_bot)
