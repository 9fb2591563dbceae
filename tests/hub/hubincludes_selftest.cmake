# The layer check of includes on a small tree of its own: a clean tree passes;
# a tree with offending files fails and names each of them, and only them.
#
#   cmake -DCHECK=<CheckLayerIncludes.cmake> -DWORK_DIR=<scratch folder> -P hubincludes_selftest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(plugin "${WORK_DIR}/YaloPlugin")

# One header in each layer, and the hub with its interface.
foreach(header IN ITEMS managerwidget.h hubparts.h hubinterface.h utils/sqlite.h thread/yalohttpthread.h
                        goods_data/goodsnew.h control/mylineedit.h temp_widget/ninekey.h
                        label_print/labeltemplates.h widget/mainwidget.h setting/settingwidget.h ai/filteredit.h
                        fetching/fetching.h)
  file(WRITE "${plugin}/${header}" "#pragma once\n")
endforeach()

# Every layer including what lies below it, and hubinterface.h.
file(WRITE "${plugin}/managerwidgetstyle.cpp" "#include \"managerwidget.h\"\n#include \"mainwidget.h\"\n")
file(WRITE "${plugin}/utils/clean.cpp"
     "#include \"hubinterface.h\"\n#include \"sqlite.h\"\n// managerwidget.h and mainwidget.h are named in a comment only\n")
file(WRITE "${plugin}/thread/servicelink.cpp" "#include \"yalohttpthread.h\"\n#include <sqlite.h>\n#include \"hubinterface.h\"\n")
file(WRITE "${plugin}/control/kit.cpp" "#include \"mylineedit.h\"\n#include \"ninekey.h\"\n#include \"sqlite.h\"\n")
file(WRITE "${plugin}/temp_widget/keys.ui" "<customwidget><header>mylineedit.h</header></customwidget>\n")
file(WRITE "${plugin}/goods_data/pricepicker.cpp" "#include \"yalohttpthread.h\"\n#include \"mylineedit.h\"\n")
file(WRITE "${plugin}/widget/screen.cpp" "#include \"goodsnew.h\"\n#include \"settingwidget.h\"\n#include \"hubinterface.h\"\n")
# A header of its own that another layer's header shares the name of.
file(WRITE "${plugin}/utils/fetching.h" "#pragma once\n")
file(WRITE "${plugin}/utils/fetchingclient.cpp" "#include \"fetching.h\"\n")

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

# The hub's own header below the hub, anywhere.
file(WRITE "${plugin}/utils/trayicon.cpp" "#include \"trayicon.h\"\n#include \"managerwidget.h\"\n")
file(WRITE "${plugin}/goods_data/deep/rows.h" "#  include <managerwidget.h>\n")
file(WRITE "${plugin}/setting/settingwidget.cpp" "#include \"../managerwidget.h\"\n")
file(WRITE "${plugin}/widget/mainwidget.ui" "<customwidget><header>managerwidget.h</header></customwidget>\n")
# utils/ reaching up to the service client, the catalogue, the labels, the screens or the hub.
file(WRITE "${plugin}/utils/usesclient.cpp" "#include \"yalohttpthread.h\"\n")
file(WRITE "${plugin}/utils/usesdialog.cpp" "#include \"sqlite.h\"\n#include \"goodsnew.h\"\n")
file(WRITE "${plugin}/utils/deep/useslabels.cpp" "#include \"labeltemplates.h\"\n")
file(WRITE "${plugin}/utils/usespanel.h" "#include \"../widget/mainwidget.h\"\n")
file(WRITE "${plugin}/utils/usessettings.cpp" "# include <settingwidget.h>\n")
file(WRITE "${plugin}/utils/useshub.cpp" "#include \"hubparts.h\"\n")
# thread/ reaching up to the catalogue or the screens.
file(WRITE "${plugin}/thread/opensdialog.cpp" "#include \"goodsnew.h\"\n")
file(WRITE "${plugin}/thread/openspanel.cpp" "#include \"mainwidget.h\"\n")
file(WRITE "${plugin}/thread/openssettings.h" "#include \"settingwidget.h\"\n")
# The widget kit reaching up to the screens or the hub.
file(WRITE "${plugin}/control/usespanel.ui" "<customwidget><header>mainwidget.h</header></customwidget>\n")
file(WRITE "${plugin}/temp_widget/usesimport.cpp" "#include \"fetching.h\"\n")
file(WRITE "${plugin}/temp_widget/useshub.cpp" "#include \"hubparts.h\"\n")
run_check(code out)
if(code EQUAL 0)
  message(FATAL_ERROR "offending files passed the check:\n${out}")
endif()
foreach(named IN ITEMS
        "YaloPlugin/utils/trayicon.cpp: managerwidget.h" "YaloPlugin/goods_data/deep/rows.h: managerwidget.h"
        "YaloPlugin/setting/settingwidget.cpp: managerwidget.h" "YaloPlugin/widget/mainwidget.ui: managerwidget.h"
        "YaloPlugin/utils/usesclient.cpp: yalohttpthread.h" "YaloPlugin/utils/usesdialog.cpp: goodsnew.h"
        "YaloPlugin/utils/deep/useslabels.cpp: labeltemplates.h" "YaloPlugin/utils/usespanel.h: mainwidget.h"
        "YaloPlugin/utils/usessettings.cpp: settingwidget.h" "YaloPlugin/utils/useshub.cpp: hubparts.h"
        "YaloPlugin/thread/opensdialog.cpp: goodsnew.h" "YaloPlugin/thread/openspanel.cpp: mainwidget.h"
        "YaloPlugin/thread/openssettings.h: settingwidget.h" "YaloPlugin/control/usespanel.ui: mainwidget.h"
        "YaloPlugin/temp_widget/usesimport.cpp: fetching.h" "YaloPlugin/temp_widget/useshub.cpp: hubparts.h")
  string(FIND "${out}" "${named}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name ${named}:\n${out}")
  endif()
endforeach()
foreach(unnamed IN ITEMS clean.cpp servicelink.cpp kit.cpp keys.ui pricepicker.cpp screen.cpp fetchingclient.cpp
                         managerwidgetstyle.cpp sqlite.h)
  string(FIND "${out}" "${unnamed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check named ${unnamed}, which is allowed:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
