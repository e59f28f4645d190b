# The Debian package: `cpack -G DEB` in a build tree configured with -DCMAKE_INSTALL_PREFIX=/usr
# (scripts/debian-package.sh builds it from a Release tree and checks it).
set(KEVROLA_MAINTAINER "The Kevrola developers <developers@kevrola.org>" CACHE STRING
    "The Debian package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kevrola)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KEVROLA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KEVROLA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray monitor for an online game server")
# Lines of at most 80 characters for 80-column terminals; CPack indents them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Kevrola sits as an icon in the notification area, downloads a game server's\n"
    "plain-text status file every minute and turns every game or user that\n"
    "appeared or left into a timestamped line of a history log. Its Statistics\n"
    "window shows the current users, the current games and the history; a console\n"
    "mode prints the history without a window.\n"
    "\n"
    "The package also holds kevrola-demo-server, a stand-in status server to try\n"
    "it with.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KEVROLA_HOMEPAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the display's platform plugin at run time, which shlibdeps cannot see; Qt's own
# dialogs and parser speak Russian only with its translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
