# The front end's dependencies run one way, down:
#   hub (the files at the top of YaloPlugin/)
#   -> screens (widget/, setting/, ai/, fetching/, sync_data/, fast_learning/, label_print/)
#   -> catalogue dialogs (goods_data/) and widget kit (control/, temp_widget/)
#   -> service client and scale reader (thread/)
#   -> store and services (utils/)
# Code below the hub reaches it through hubinterface.h only. Fails, naming each
# file and the header, when a file below the hub includes managerwidget.h, or
# a file of utils/, thread/, control/ or temp_widget/ includes a header of a
# layer above its own. Headers are found by file name, as the build finds them.
#
#   cmake -DPLUGIN_DIR=<path to YaloPlugin> -P CheckLayerIncludes.cmake
cmake_policy(SET CMP0057 NEW)   # if(... IN_LIST ...)
if(NOT PLUGIN_DIR)
  message(FATAL_ERROR "PLUGIN_DIR is not set")
endif()

set(below_hub utils control temp_widget goods_data thread label_print widget setting ai fast_learning fetching
    sync_data)
set(screens widget setting ai fetching sync_data fast_learning label_print)

# The folders (and "hub" for the top of YaloPlugin/) whose headers each layer
# must not include.
set(above_utils thread control temp_widget goods_data ${screens} hub)
set(above_thread control temp_widget goods_data ${screens} hub)
set(above_control ${screens} hub)
set(above_temp_widget ${screens} hub)
set(checked_layers utils thread control temp_widget)

function(source_files folder result)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       "${PLUGIN_DIR}/${folder}/*.h" "${PLUGIN_DIR}/${folder}/*.hpp" "${PLUGIN_DIR}/${folder}/*.cpp"
       "${PLUGIN_DIR}/${folder}/*.inc" "${PLUGIN_DIR}/${folder}/*.ui")
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

# The headers a file names: #include "x.h", <x.h>, "../dir/x.h" (by file
# name), and a form's promoted-widget <header>x.h</header>.
function(included_headers file result)
  file(STRINGS "${file}" lines REGEX "(^[ \t]*#[ \t]*include[ \t]*[<\"])|(<header>)")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*)[\">]")
      get_filename_component(name "${CMAKE_MATCH_1}" NAME)
      list(APPEND names "${name}")
    elseif(line MATCHES "<header>([^<]*)</header>")
      get_filename_component(name "${CMAKE_MATCH_1}" NAME)
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

# Which layer folder holds each header; the hub's headers are those at the top
# of YaloPlugin/ except its interface for the code below it.
foreach(folder IN LISTS below_hub screens)
  file(GLOB_RECURSE headers LIST_DIRECTORIES false "${PLUGIN_DIR}/${folder}/*.h" "${PLUGIN_DIR}/${folder}/*.hpp")
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    set("owner_${name}" ${folder})
  endforeach()
endforeach()
file(GLOB hub_headers LIST_DIRECTORIES false "${PLUGIN_DIR}/*.h")
foreach(header IN LISTS hub_headers)
  get_filename_component(name "${header}" NAME)
  if(NOT name STREQUAL "hubinterface.h")
    set("owner_${name}" hub)
  endif()
endforeach()

set(offenders)
foreach(folder IN LISTS below_hub)
  if(NOT IS_DIRECTORY "${PLUGIN_DIR}/${folder}")
    continue()
  endif()
  source_files(${folder} files)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown "${PLUGIN_DIR}/.." "${file}")
    get_filename_component(own_dir "${file}" DIRECTORY)
    included_headers("${file}" names)
    foreach(name IN LISTS names)
      if(name STREQUAL "managerwidget.h")
        list(APPEND offenders "${shown}: managerwidget.h (the hub; use hubinterface.h)")
        continue()
      endif()
      if(NOT folder IN_LIST checked_layers)
        continue()
      endif()
      set(owner "${owner_${name}}")
      # A header beside the file is its own, whatever else bears the name.
      if(owner AND owner IN_LIST above_${folder} AND NOT EXISTS "${own_dir}/${name}")
        if(owner STREQUAL "hub")
          list(APPEND offenders "${shown}: ${name} (the hub)")
        else()
          list(APPEND offenders "${shown}: ${name} (${owner}/)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(offenders)
  list(LENGTH offenders count)
  string(REPLACE ";" "\n  " listed "${offenders}")
  message(FATAL_ERROR "${count} include(s) reach a layer above their file's own (hub -> screens -> "
                      "goods_data/, control/, temp_widget/ -> thread/ -> utils/):\n  ${listed}")
endif()
message(STATUS "every include of the front end runs down its layers")
