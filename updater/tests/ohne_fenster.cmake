# VLUpdate shares only the installation's files with the program: none of the program's
# windows, nor core's forms, may be linked into it.
execute_process(COMMAND nm -C ${PROGRAMM} OUTPUT_VARIABLE symbole RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm ${PROGRAMM} failed")
endif()
foreach(fenster Eintragsliste Netzwerksperren Benutzersperren Datensatzbinder Main Login
                Kursbearbeitung Kurswahl Teilnehmer Dozenten Buchungen)
  if(symbole MATCHES "velkaro::${fenster}::")
    message(FATAL_ERROR "VLUpdate contains the window velkaro::${fenster}")
  endif()
endforeach()
foreach(formhilfe Modal_zeigen Form_initialisieren Hauptfenster)
  if(symbole MATCHES "velkaro::${formhilfe}\\(")
    message(FATAL_ERROR "VLUpdate contains velkaro::${formhilfe}")
  endif()
endforeach()
if(NOT symbole MATCHES "velkaro::update::VelkaroUpdate::")
  message(FATAL_ERROR "VLUpdate lacks its own window")
endif()
# Its input boxes say "Abbrechen": Qt's German translations are loaded at start.
if(NOT symbole MATCHES "velkaro::Qt_Uebersetzungen_laden\\(")
  message(FATAL_ERROR "VLUpdate does not load Qt's German translations")
endif()
