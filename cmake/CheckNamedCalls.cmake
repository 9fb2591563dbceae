# Every call and connect in the product code is checked by the compiler. Fails,
# naming each file, when a source file calls or connects a method by its name:
# SIGNAL()/SLOT() connects, QMetaObject::invokeMethod with a member name in a
# string literal, callPart or hasMember; or when a form carries <connection>
# entries (uic turns them into SIGNAL()/SLOT() connects). Comments are not
# looked at.
#
#   cmake -DSOURCE_DIR=<project root> -P CheckNamedCalls.cmake
#   (optional: -DFOLDERS="YaloPlugin;platform;YALOService")
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
if(NOT FOLDERS)
  set(FOLDERS YaloPlugin platform YALOService)
endif()

set(by_name
    "(^|[^A-Za-z0-9_])(SIGNAL|SLOT)[ \t\r\n]*\\("
    "invokeMethod[ \t\r\n]*\\([^,;]*,[ \t\r\n]*\"[^\"]*\""
    "(^|[^A-Za-z0-9_])(callPart|hasMember)[ \t\r\n]*[<(]")

set(offenders)
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
       "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.cc" "${SOURCE_DIR}/${folder}/*.inc")
  foreach(file IN LISTS sources)
    file(READ "${file}" text)
    # Block comments, then line comments (a "//" inside a string literal
    # only hides the rest of its line).
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    foreach(pattern IN LISTS by_name)
      if(text MATCHES "${pattern}")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        list(APPEND offenders "${shown}")
        break()
      endif()
    endforeach()
  endforeach()
  file(GLOB_RECURSE forms LIST_DIRECTORIES false "${SOURCE_DIR}/${folder}/*.ui")
  foreach(file IN LISTS forms)
    file(STRINGS "${file}" connections REGEX "<connection>")
    if(connections)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      list(APPEND offenders "${shown}")
    endif()
  endforeach()
endforeach()

if(offenders)
  list(LENGTH offenders count)
  string(REPLACE ";" "\n  " listed "${offenders}")
  message(FATAL_ERROR "${count} file(s) call or connect a method by its name; use function-pointer "
                      "connects, typed pointers or the hub interface instead:\n  ${listed}")
endif()
message(STATUS "no product file calls a method by its name")
