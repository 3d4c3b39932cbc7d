# `make package` (cpack -G DEB in a build tree): the tool, its translations, the sensor simulator, a
# desktop entry with its launcher and icon, and the adapter's udev rule.
include_guard(GLOBAL)

# The tool reads its INI file, logs and translations in its working directory: the launcher in bin/ starts
# it from the user's data folder; the program itself stays out of PATH.
install(TARGETS zm_config_tool_qt RUNTIME DESTINATION lib/zm-config-tool)
install(TARGETS lls_sensor_sim RUNTIME DESTINATION bin)
install(FILES ${ZM_QM_FILES} DESTINATION share/zm-config-tool)
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/zm-config-tool DESTINATION bin)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zm-config-tool.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zm-config-tool.svg DESTINATION share/icons/hicolor/scalable/apps)
# Where udev reads the rules of installed packages (/lib is a link to /usr/lib on current Debian).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/70-zm-adapter.rules DESTINATION lib/udev/rules.d)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/zm-config-tool)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zm-config-tool)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "ZM Config Tool maintainers <maintainers@zm-config-tool.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service tool for fuel-monitoring equipment behind a USB HID adapter")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reads, configures, calibrates and updates LLS and BLE fuel level sensors, BLE base stations,\nflow meters and the USB adapter itself. Includes a simulated LLS sensor for trying the tool\nwithout hardware.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies come from the binaries themselves (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tool sets the "plastique" style, a plugin no library pulls in: without it the installed tool looks
# different from the one started in the build tree.
# The service journal's database drivers are plugins too: SQLite always, PostgreSQL for a workshop server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt5-style-plugins, libqt5sql5-sqlite")
# The standard buttons of message boxes in Russian and English come from Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qttranslations5-l10n, libqt5sql5-psql")
set(CPACK_STRIP_FILES ON)
include(CPack)

if(ZM_TESTS)
    # Packs the tree this test runs in, which is already built: cheap enough for every test run.
    add_test(NAME package COMMAND ${CMAKE_CURRENT_LIST_DIR}/test-package.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(package PROPERTIES TIMEOUT 300)
endif()
