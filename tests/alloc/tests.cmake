# The allocation tests find the start button through the bot.
target_link_libraries(${TEST_TARGET} PRIVATE trubelix_bot)
