# The translation files are in step with the sources: lupdate, run over a
# copy of each .ts file the way the files are made, finds no text without a
# finished translation and no entry whose text left the sources. Fails naming
# each such text.
#
#   cmake -DPLUGIN_DIR=<path to YaloPlugin> -DWORK_DIR=<scratch folder> -P CheckTranslations.cmake
#
# TS_FILES (optional): the .ts files to check, relative to PLUGIN_DIR; by
# default resources/translations/qt_en.ts and qt_zh_CN.ts.
if(NOT PLUGIN_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "PLUGIN_DIR and WORK_DIR must be set")
endif()
if(NOT TS_FILES)
  set(TS_FILES resources/translations/qt_en.ts resources/translations/qt_zh_CN.ts)
endif()
find_program(LUPDATE NAMES lupdate lupdate-qt5 PATHS /usr/lib/qt5/bin /usr/lib/x86_64-linux-gnu/qt5/bin)
if(NOT LUPDATE)
  message(FATAL_ERROR "lupdate was not found")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures)
foreach(ts IN LISTS TS_FILES)
  get_filename_component(ts_name "${ts}" NAME)
  set(copy "${WORK_DIR}/${ts_name}")
  configure_file("${PLUGIN_DIR}/${ts}" "${copy}" COPYONLY)
  # Without -no-obsolete, so that texts gone from the sources show as vanished.
  execute_process(COMMAND "${LUPDATE}" -silent -locations none . -ts "${copy}"
                  WORKING_DIRECTORY "${PLUGIN_DIR}" RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${ts_name}: ${errors}")
  endif()
  file(READ "${copy}" content)
  # One message per list item: cut at each closing tag.
  string(REPLACE ";" "\\;" content "${content}")
  string(REPLACE "</message>" "</message>;" messages "${content}")
  foreach(message IN LISTS messages)
    if(message MATCHES "type=\"(unfinished|vanished|obsolete)\"")
      set(kind "${CMAKE_MATCH_1}")
      if(kind STREQUAL "unfinished")
        set(kind "not translated")
      else()
        set(kind "no longer in the sources")
      endif()
      string(REGEX MATCH "<source>([^<]*)</source>" source_tag "${message}")
      list(APPEND failures "${ts_name}: ${kind}: ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(LENGTH failures count)
  string(REPLACE ";" "\n  " listed "${failures}")
  message(FATAL_ERROR "${count} translation entr(ies) out of step with the sources (update the .ts files "
                      "with lupdate -no-obsolete -locations none and translate):\n  ${listed}")
endif()
message(STATUS "every text in the sources has a finished translation in ${TS_FILES}")
