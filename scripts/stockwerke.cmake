# Checks that every library includes only its own headers and those of the floors
# below it. Called by CTest with QUELLE (the source folder) and STOCKWERKE (the
# floors, lowest first, separated by "|", the libraries of one floor joined by ",").
# A library's tests may use what the library may, and the installation template
# (install/, the library "installation", with the test support "testhilfe" built on
# it), which lays out their temporary installations and brings the floors it stands on
# with it. The installation template itself stands on the floor of INSTALLATION_UEBER
# (its set-up tool, a program like the main one, may use every library). The updater,
# a program of its own, stands on the floor of UPDATER_UEBER. An include is read in
# every spelling the compiler takes: quotes or angle brackets, blanks after the "#" or
# before the name, a path relative to the including file ("../lists/…"). The libraries
# a folder's CMakeLists.txt links are held to the same floors.
cmake_minimum_required(VERSION 3.25)
set(unten "")
set(fehler "")

# Appends to fehler every include of the files that names a library outside erlaubt.
function(pruefen teil erlaubt)
  set(quellen ${ARGN})
  foreach(quelle ${quellen})
    file(STRINGS ${quelle} zeilen REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^\">]+[\">]")
    get_filename_component(ordner ${quelle} DIRECTORY)
    foreach(zeile ${zeilen})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">].*" "\\1" pfad "${zeile}")
      # A path relative to the file is judged by the folder it reaches.
      if(pfad MATCHES "^\\.")
        get_filename_component(pfad "${pfad}" ABSOLUTE BASE_DIR "${ordner}")
        file(RELATIVE_PATH pfad "${QUELLE}" "${pfad}")
      endif()
      if(NOT pfad MATCHES "^([a-z]+)/")
        continue()
      endif()
      set(ziel "${CMAKE_MATCH_1}")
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

# Appends to fehler every project library outside erlaubt that the CMakeLists files link
# (target_link_libraries, or the LIBS of a test); with nur_ziel only the links of that
# target count (a folder's other programs stand where their own rule puts them).
function(verknuepfungen_pruefen teil erlaubt nur_ziel)
  set(dateien ${ARGN})
  foreach(datei ${dateien})
    file(READ ${datei} text)
    string(REGEX MATCHALL "(target_link_libraries|velkaro_test)[ \t]*\\([^)]*\\)" aufrufe "${text}")
    foreach(aufruf ${aufrufe})
      string(REGEX REPLACE "[ \t\r\n()]+" ";" woerter "${aufruf}")
      list(GET woerter 1 ziel)
      if(nur_ziel AND NOT ziel STREQUAL nur_ziel)
        continue()
      endif()
      list(REMOVE_AT woerter 0 1)
      foreach(wort ${woerter})
        if(wort IN_LIST bibliotheken AND NOT wort STREQUAL teil AND NOT wort IN_LIST erlaubt)
          file(RELATIVE_PATH name ${QUELLE} ${datei})
          list(APPEND fehler "${name} links ${wort}, which is not below ${teil}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(fehler "${fehler}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" STOCKWERKE "${STOCKWERKE}")
string(REPLACE "|" ";" bibliotheken "${STOCKWERKE}")
string(REPLACE "," ";" bibliotheken "${bibliotheken}")
list(APPEND bibliotheken installation testhilfe updater)
foreach(stockwerk ${STOCKWERKE})
  string(REPLACE "," ";" teile "${stockwerk}")
  foreach(teil ${teile})
    file(GLOB quellen ${QUELLE}/${teil}/*.cpp ${QUELLE}/${teil}/*.h)
    pruefen(${teil} "${unten}" ${quellen})
    verknuepfungen_pruefen(${teil} "${unten}" ${teil} ${QUELLE}/${teil}/CMakeLists.txt)
    file(GLOB_RECURSE tests ${QUELLE}/${teil}/tests/*.cpp ${QUELLE}/${teil}/tests/*.h)
    pruefen(${teil} "${unten};install" ${tests})
    file(GLOB_RECURSE testlisten ${QUELLE}/${teil}/tests/CMakeLists.txt)
    verknuepfungen_pruefen(${teil} "${unten};installation;testhilfe" "" ${testlisten})
  endforeach()
  list(APPEND unten ${teile})
  if(stockwerk STREQUAL INSTALLATION_UEBER)
    file(GLOB anlage ${QUELLE}/install/*.cpp ${QUELLE}/install/*.h)
    list(FILTER anlage EXCLUDE REGEX "/Einrichten\\.cpp$")
    pruefen(install "${unten}" ${anlage})
    verknuepfungen_pruefen(installation "${unten}" installation ${QUELLE}/install/CMakeLists.txt)
  endif()
  if(stockwerk STREQUAL UPDATER_UEBER)
    file(GLOB programm ${QUELLE}/updater/*.cpp ${QUELLE}/updater/*.h)
    pruefen(updater "${unten}" ${programm})
    verknuepfungen_pruefen(updater "${unten}" updater ${QUELLE}/updater/CMakeLists.txt)
    file(GLOB_RECURSE tests ${QUELLE}/updater/tests/*.cpp ${QUELLE}/updater/tests/*.h)
    pruefen(updater "${unten};install" ${tests})
  endif()
endforeach()
if(fehler)
  list(JOIN fehler "\n" text)
  message(FATAL_ERROR "${text}")
endif()
