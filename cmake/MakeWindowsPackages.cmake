# Script mode (cmake -P), run by the kevrola_windows_packages target: the portable folder
# zipped, and the installer made from it.
cmake_minimum_required(VERSION 3.22)

set(zip ${OUT_DIR}/kevrola-${VERSION}-windows.zip)
set(setup ${OUT_DIR}/kevrola-${VERSION}-setup.exe)
set(work ${OUT_DIR}/package-work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
file(REMOVE ${zip} ${setup})

# The zip unpacks to one folder named after the program, not after the build's folder.
file(CREATE_LINK ${PORTABLE_DIR} ${work}/Kevrola SYMBOLIC)
execute_process(COMMAND ${ZIP} -q -r -X ${zip} Kevrola WORKING_DIRECTORY ${work}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "zip failed (${failed})")
endif()

# One line per file and folder, in Windows' form; folders are removed deepest first and only
# when empty, so nothing the user put beside the program goes with it.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${PORTABLE_DIR} ${PORTABLE_DIR}/*)
list(SORT files)
set(installs "")
set(removals "")
set(dirs "")
foreach(file ${files})
  get_filename_component(dir ${file} DIRECTORY)
  string(REPLACE "/" "\\" windows_file "${file}")
  string(REPLACE "/" "\\" windows_dir "${dir}")
  if(dir)
    string(APPEND installs "SetOutPath \"$INSTDIR\\${windows_dir}\"\n")
    list(APPEND dirs ${dir})
    while(dir MATCHES "/")
      get_filename_component(dir ${dir} DIRECTORY)
      list(APPEND dirs ${dir})
    endwhile()
  else()
    string(APPEND installs "SetOutPath \"$INSTDIR\"\n")
  endif()
  string(APPEND installs "File \"${PORTABLE_DIR}/${file}\"\n")
  string(APPEND removals "Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
list(REMOVE_DUPLICATES dirs)
list(SORT dirs)
list(REVERSE dirs)
foreach(dir ${dirs})
  string(REPLACE "/" "\\" windows_dir "${dir}")
  string(APPEND removals "RMDir \"$INSTDIR\\${windows_dir}\"\n")
endforeach()
string(APPEND installs "SetOutPath \"$INSTDIR\"\n")
file(WRITE ${work}/files.nsh "${installs}")
file(WRITE ${work}/removals.nsh "${removals}")

execute_process(
    COMMAND ${MAKENSIS} -V2 -NOCD
        -DVERSION=${VERSION} -DICON=${ICON} -DOUTFILE=${setup}
        -DFILES=${work}/files.nsh -DREMOVALS=${work}/removals.nsh
        ${NSI}
    RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "makensis failed (${failed})")
endif()
file(REMOVE_RECURSE ${work})
