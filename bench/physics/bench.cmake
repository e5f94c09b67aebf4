# The raw-Bullet baseline of the physics benchmark talks to Bullet directly.
pkg_check_modules(BENCH_BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(${BENCH_TARGET} PRIVATE PkgConfig::BENCH_BULLET)
