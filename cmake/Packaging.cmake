# CPack: a Debian package of what `cmake --install` puts under the prefix, depending on the Debian
# runtime libraries the binary links (found by dpkg-shlibdeps).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "trubelix")
set(CPACK_PACKAGE_VENDOR "The Trubelix developers")
set(CPACK_PACKAGE_CONTACT "The Trubelix developers <trubelix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter with a spinning gun that moves by its recoil")
set(CPACK_PACKAGE_DESCRIPTION "Every press fires the spinning gun and its recoil carries it along the course:\nshoot the rivals for coins and end each level on a multiplier block.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Reminders shown by a desktop's notification service through the user's systemd: suggested only.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "systemd")
set(CPACK_STRIP_FILES ON)
include(CPack)
