# What `cmake --install` puts under the prefix, and the Debian package made from it (`cpack -G DEB`).
# The installed game finds its content in share/zoo-isles/content beside its bin/.
set(CMAKE_INSTALL_DOCDIR share/doc/zoo-isles CACHE PATH "Where the licence, notices and changelog go")
include(GNUInstallDirs)

set(ZOO_APP_ID com.ostrel.ZooIsles)
set(packaging "${CMAKE_SOURCE_DIR}/packaging")

install(TARGETS zoo-isles zoo-save RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY "${CMAKE_SOURCE_DIR}/content/" DESTINATION ${CMAKE_INSTALL_DATADIR}/zoo-isles/content)

foreach(size 48 128 256 512)
    install(FILES "${packaging}/icons/zoo-isles-${size}.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${ZOO_APP_ID}.png)
endforeach()
install(FILES "${packaging}/icons/zoo-isles.svg"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ZOO_APP_ID}.svg)
install(FILES "${packaging}/${ZOO_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${packaging}/${ZOO_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages go in compressed, as Debian's policy has them.
find_program(ZOO_GZIP gzip REQUIRED)
set(man_page "${CMAKE_BINARY_DIR}/zoo-isles.6.gz")
add_custom_command(OUTPUT "${man_page}"
    COMMAND ${ZOO_GZIP} -9 -n -c "${packaging}/zoo-isles.6" > "${man_page}"
    DEPENDS "${packaging}/zoo-isles.6")
add_custom_target(zoo-isles-man ALL DEPENDS "${man_page}")
install(FILES "${man_page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt"
    "${CMAKE_SOURCE_DIR}/CHANGELOG.md" "${CMAKE_SOURCE_DIR}/README.md"
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_PACKAGE_NAME zoo-isles)
set(CPACK_PACKAGE_VENDOR Ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual zoo-keeping game: open boxes, feed your animals, fill islands")
set(CPACK_PACKAGE_DESCRIPTION "Tap the box to get the next animal or a can of food. Every animal starves 24
hours after it was last fed, so keep them fed, or heal them with a video; fill every enclosure of an
island to open the next one.")
set(CPACK_PACKAGE_CONTACT "Zoo Isles developers <zooisles@ostrel.com>")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries the programs link (libc, libstdc++, SDL2); the programs the
# game starts are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libnotify-bin, xdg-utils")
include(CPack)
