# The store's crash tests put a fault-injecting SQLite VFS under the real store.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TEST_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(${TEST_TARGET} PRIVATE PkgConfig::TEST_SQLITE)
