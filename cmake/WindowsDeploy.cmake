# The portable folder: kevrola.exe with every DLL, plugin and translation it loads beside it,
# stripped, so that the folder copied anywhere runs. There is no windeployqt for a cross
# build; DeployPortable.cmake does its part, finding the DLLs from the executables' imports.
set(KEVROLA_PORTABLE_DIR ${CMAKE_BINARY_DIR}/portable)
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
  get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(qt_bin_dir ${qt_core_dll} DIRECTORY)
get_filename_component(qt_root_dir ${qt_bin_dir} DIRECTORY)

# Only the plugins the program can use: the platform, the native style, the image formats of
# its pictures and icon, and the TLS back ends.
set(qt_plugins
    platforms/qwindows.dll
    styles/qwindowsvistastyle.dll
    imageformats/qico.dll
    tls/qschannelbackend.dll
    tls/qcertonlybackend.dll)

# Qt's own catalogues for the languages the project is translated into; the host's are the
# same Qt version and the Windows build ships none.
file(GLOB project_catalogues RELATIVE ${PROJECT_SOURCE_DIR}/translations
     ${PROJECT_SOURCE_DIR}/translations/kevrola_*.ts)
set(qt_catalogues)
foreach(ts ${project_catalogues})
  string(REGEX REPLACE "^kevrola_(.*)\\.ts$" "qtbase_\\1.qm" qm ${ts})
  list(APPEND qt_catalogues ${qm})
endforeach()
find_path(KEVROLA_HOST_QT_TRANSLATIONS qtbase_ru.qm
          PATHS /usr/share/qt6/translations NO_CMAKE_FIND_ROOT_PATH)

find_program(KEVROLA_STRIP NAMES ${CMAKE_STRIP} x86_64-w64-mingw32-strip)
find_program(KEVROLA_OBJDUMP NAMES ${CMAKE_OBJDUMP} x86_64-w64-mingw32-objdump)

add_custom_target(kevrola_portable ALL
    COMMAND ${CMAKE_COMMAND}
        -DPORTABLE_DIR=${KEVROLA_PORTABLE_DIR}
        -DEXECUTABLE=$<TARGET_FILE:kevrola>
        -DQT_ROOT=${qt_root_dir}
        "-DQT_PLUGINS=${qt_plugins}"
        "-DDLL_DIRS=${qt_bin_dir};${KEVROLA_MINGW_RUNTIME_DIRS}"
        -DTRANSLATIONS_DIR=${KEVROLA_HOST_QT_TRANSLATIONS}
        "-DTRANSLATIONS=${qt_catalogues}"
        -DSTRIP=${KEVROLA_STRIP}
        -DOBJDUMP=${KEVROLA_OBJDUMP}
        -P ${CMAKE_CURRENT_LIST_DIR}/DeployPortable.cmake
    DEPENDS kevrola
    COMMENT "Deploying the portable folder"
    VERBATIM)

# The zip of that folder and the installer (NSIS), on demand: scripts/windows-cross.sh builds
# them when zip and makensis are there.
find_program(KEVROLA_MAKENSIS makensis)
find_program(KEVROLA_ZIP zip)
add_custom_target(kevrola_windows_packages
    COMMAND ${CMAKE_COMMAND}
        -DOUT_DIR=${CMAKE_BINARY_DIR}
        -DPORTABLE_DIR=${KEVROLA_PORTABLE_DIR}
        -DVERSION=${PROJECT_VERSION}
        -DICON=${PROJECT_SOURCE_DIR}/src/app/kevrola.ico
        -DNSI=${PROJECT_SOURCE_DIR}/dist/windows/kevrola.nsi
        -DMAKENSIS=${KEVROLA_MAKENSIS}
        -DZIP=${KEVROLA_ZIP}
        -P ${CMAKE_CURRENT_LIST_DIR}/MakeWindowsPackages.cmake
    DEPENDS kevrola_portable
    COMMENT "Packing the portable zip and the installer"
    VERBATIM)
