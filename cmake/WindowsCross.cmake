# A Windows cross build: runs its programs under Wine through a wrapper of the build's own
# (wine-run.sh), which finds the DLLs the executables were linked against where they are,
# so neither ctest nor a developer has to copy Qt beside every test program.
find_program(KEVROLA_WINE NAMES wine64 wine)
find_file(KEVROLA_QT_CORE_DLL Qt6Core.dll PATHS ${CMAKE_PREFIX_PATH} PATH_SUFFIXES bin
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(KEVROLA_QT_WINDOWS_DIR "")
if(KEVROLA_QT_CORE_DLL)
  get_filename_component(qt_bin ${KEVROLA_QT_CORE_DLL} DIRECTORY)
  get_filename_component(KEVROLA_QT_WINDOWS_DIR ${qt_bin} DIRECTORY)
endif()

function(kevrola_windows_path out unix_path)
  string(REPLACE "/" "\\" windows_path "Z:${unix_path}")
  set(${out} "${windows_path}" PARENT_SCOPE)
endfunction()

if(KEVROLA_WINE)
  set(wine_path_list)
  foreach(dir ${KEVROLA_QT_WINDOWS_DIR}/bin ${KEVROLA_MINGW_RUNTIME_DIRS})
    kevrola_windows_path(windows_dir ${dir})
    list(APPEND wine_path_list "${windows_dir}")
  endforeach()
  # Windows separates search paths with ';', as a CMake list is written.
  set(KEVROLA_WINEPATH "${wine_path_list}")
  set(KEVROLA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
endif()
