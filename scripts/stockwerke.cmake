# Checks that every library includes only its own headers and those of the floors
# below it. Called by CTest with QUELLE (the source folder) and STOCKWERKE (the
# floors, lowest first, separated by "|", the libraries of one floor joined by ",").
# A library's tests may use what the library may, and the installation template
# (install/), which lays out their temporary installations. The installation
# template itself stands on the floor of INSTALLATION_UEBER (its set-up tool, a
# program like the main one, may use every library). The updater, a program of its
# own, stands on the floor of UPDATER_UEBER. An include is read in every spelling the
# compiler takes: quotes or angle brackets, blanks after the "#" or before the name.
cmake_minimum_required(VERSION 3.25)
set(unten "")
set(fehler "")

# Appends to fehler every include of the files that names a library outside erlaubt.
function(pruefen teil erlaubt)
  set(quellen ${ARGN})
  foreach(quelle ${quellen})
    file(STRINGS ${quelle} zeilen REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][a-z]+/")
    foreach(zeile ${zeilen})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([a-z]+)/.*" "\\1" ziel "${zeile}")
      # Only the project's own folders are floors; <sys/…> and the like are not.
      if(NOT IS_DIRECTORY ${QUELLE}/${ziel} OR NOT EXISTS ${QUELLE}/${ziel}/CMakeLists.txt)
        continue()
      endif()
      if(NOT ziel STREQUAL teil AND NOT ziel IN_LIST erlaubt)
        file(RELATIVE_PATH name ${QUELLE} ${quelle})
        list(APPEND fehler "${name} uses ${ziel}, which is not below ${teil}")
      endif()
    endforeach()
  endforeach()
  set(fehler "${fehler}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" STOCKWERKE "${STOCKWERKE}")
foreach(stockwerk ${STOCKWERKE})
  string(REPLACE "," ";" teile "${stockwerk}")
  foreach(teil ${teile})
    file(GLOB quellen ${QUELLE}/${teil}/*.cpp ${QUELLE}/${teil}/*.h)
    pruefen(${teil} "${unten}" ${quellen})
    file(GLOB_RECURSE tests ${QUELLE}/${teil}/tests/*.cpp ${QUELLE}/${teil}/tests/*.h)
    pruefen(${teil} "${unten};install" ${tests})
  endforeach()
  list(APPEND unten ${teile})
  if(stockwerk STREQUAL INSTALLATION_UEBER)
    file(GLOB anlage ${QUELLE}/install/*.cpp ${QUELLE}/install/*.h)
    list(FILTER anlage EXCLUDE REGEX "/Einrichten\\.cpp$")
    pruefen(install "${unten}" ${anlage})
  endif()
  if(stockwerk STREQUAL UPDATER_UEBER)
    file(GLOB programm ${QUELLE}/updater/*.cpp ${QUELLE}/updater/*.h)
    pruefen(updater "${unten}" ${programm})
    file(GLOB_RECURSE tests ${QUELLE}/updater/tests/*.cpp ${QUELLE}/updater/tests/*.h)
    pruefen(updater "${unten};install" ${tests})
  endif()
endforeach()
if(fehler)
  list(JOIN fehler "\n" text)
  message(FATAL_ERROR "${text}")
endif()
