# Code below the front end's hub reaches it through hubinterface.h only. Fails,
# naming each file, when a file in one of those folders includes the hub's own
# header managerwidget.h.
#
#   cmake -DPLUGIN_DIR=<path to YaloPlugin> -P CheckHubIncludes.cmake
if(NOT PLUGIN_DIR)
  message(FATAL_ERROR "PLUGIN_DIR is not set")
endif()

set(below_hub utils control temp_widget goods_data thread label_print widget setting fast_learning fetching
    sync_data)
set(offenders)
foreach(folder IN LISTS below_hub)
  if(NOT IS_DIRECTORY "${PLUGIN_DIR}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       "${PLUGIN_DIR}/${folder}/*.h" "${PLUGIN_DIR}/${folder}/*.hpp" "${PLUGIN_DIR}/${folder}/*.cpp"
       "${PLUGIN_DIR}/${folder}/*.inc" "${PLUGIN_DIR}/${folder}/*.ui")
  foreach(file IN LISTS files)
    # #include "managerwidget.h", <managerwidget.h>, "../managerwidget.h"; a
    # form names the header of a promoted widget in <header>.
    file(STRINGS "${file}" lines
         REGEX "(#[ \t]*include[ \t]*[<\"]([^\">]*/)?managerwidget\\.h[\">])|(<header>([^<]*/)?managerwidget\\.h</header>)")
    if(lines)
      file(RELATIVE_PATH shown "${PLUGIN_DIR}/.." "${file}")
      list(APPEND offenders "${shown}")
    endif()
  endforeach()
endforeach()

if(offenders)
  list(LENGTH offenders count)
  string(REPLACE ";" "\n  " listed "${offenders}")
  message(FATAL_ERROR "${count} file(s) below the hub include managerwidget.h; use hubinterface.h "
                      "(HubInterface::instance()) instead:\n  ${listed}")
endif()
message(STATUS "no file below the hub includes managerwidget.h")
