# The check of hub includes on a small tree of its own: a clean tree passes; a
# tree with offending files fails and names each of them, and only them.
#
#   cmake -DCHECK=<CheckHubIncludes.cmake> -DWORK_DIR=<scratch folder> -P hubincludes_selftest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(plugin "${WORK_DIR}/YaloPlugin")
file(WRITE "${plugin}/managerwidget.h" "#pragma once\n")
file(WRITE "${plugin}/managerwidgetstyle.cpp" "#include \"managerwidget.h\"\n")
file(WRITE "${plugin}/utils/clean.cpp" "#include \"hubinterface.h\"\n// managerwidget.h is named in a comment only\n")

function(run_check result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DPLUGIN_DIR=${plugin} -P "${CHECK}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "a clean tree failed the check:\n${out}")
endif()

file(WRITE "${plugin}/utils/trayicon.cpp" "#include \"trayicon.h\"\n#include \"managerwidget.h\"\n")
file(WRITE "${plugin}/goods_data/deep/rows.h" "#  include <managerwidget.h>\n")
file(WRITE "${plugin}/setting/settingwidget.cpp" "#include \"../managerwidget.h\"\n")
file(WRITE "${plugin}/widget/mainwidget.ui" "<customwidget><header>managerwidget.h</header></customwidget>\n")
run_check(code out)
if(code EQUAL 0)
  message(FATAL_ERROR "offending files passed the check:\n${out}")
endif()
foreach(named IN ITEMS YaloPlugin/utils/trayicon.cpp YaloPlugin/goods_data/deep/rows.h
                       YaloPlugin/setting/settingwidget.cpp YaloPlugin/widget/mainwidget.ui)
  string(FIND "${out}" "${named}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name ${named}:\n${out}")
  endif()
endforeach()
foreach(unnamed IN ITEMS clean.cpp managerwidgetstyle.cpp)
  string(FIND "${out}" "${unnamed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check named ${unnamed}, which is allowed:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
