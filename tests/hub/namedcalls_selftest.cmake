# The check of calls by name on a small tree of its own: a clean tree passes;
# a tree with offending files fails and names each of them, and only them.
#
#   cmake -DCHECK=<CheckNamedCalls.cmake> -DWORK_DIR=<scratch folder> -P namedcalls_selftest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(root "${WORK_DIR}/tree")
file(WRITE "${root}/YaloPlugin/widget/clean.cpp"
     "// connect(a, SIGNAL(clicked()), b, SLOT(close())) named in a comment only\n"
     "/* QMetaObject::invokeMethod(panel, \"setReloadOnShow\"); */\n"
     "void f() { connect(a, &A::clicked, b, &B::close); }\n"
     "void g() { QMetaObject::invokeMethod(app, [] { quit(); }, Qt::QueuedConnection); }\n"
     "void h() { QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection); }\n"
     "Q_SIGNAL void s(); Q_SLOT void t();\n")
file(WRITE "${root}/YaloPlugin/widget/clean.ui" "<ui><widget name=\"w\"/></ui>\n")
file(WRITE "${root}/YALOService/clean.cpp" "int main() { return 0; }\n")

function(run_check result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${root} -P "${CHECK}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "a clean tree failed the check:\n${out}")
endif()

file(WRITE "${root}/YaloPlugin/managerwidget.cpp"
     "void f() {\n    QObject::connect(reader, SIGNAL(serialData1(SerialData)), w, &W::f);\n}\n")
file(WRITE "${root}/YaloPlugin/widget/slotonly.h" "connect(a, &A::b, c,SLOT (d()));\n")
file(WRITE "${root}/YaloPlugin/setting/settingwidget.cpp"
     "void f() {\n    QMetaObject::invokeMethod(\n        panel,\n        \"setReloadOnShow\", Qt::DirectConnection);\n}\n")
file(WRITE "${root}/YaloPlugin/utils/trayicon.cpp" "if (!callPart(owner, \"openSetting\")) {}\n")
file(WRITE "${root}/YaloPlugin/hubcalls.h" "inline bool hasMember(const QObject *o, const char *m);\n")
file(WRITE "${root}/platform/libyalo/scaletransfer.cpp"
     "QMetaObject::invokeMethod(static_cast<QCoreApplication *>(app), \"quit\", Qt::QueuedConnection);\n")
file(WRITE "${root}/YALOService/main.cpp" "QTimer::singleShot(0, &app, SLOT(quit()));\n")
file(WRITE "${root}/YaloPlugin/widget/dialog.ui"
     "<ui><connections>\n <connection>\n  <sender>ok</sender><signal>clicked()</signal>\n </connection>\n</connections></ui>\n")
run_check(code out)
if(code EQUAL 0)
  message(FATAL_ERROR "offending files passed the check:\n${out}")
endif()
foreach(named IN ITEMS YaloPlugin/managerwidget.cpp YaloPlugin/widget/slotonly.h YaloPlugin/setting/settingwidget.cpp
                       YaloPlugin/utils/trayicon.cpp YaloPlugin/hubcalls.h platform/libyalo/scaletransfer.cpp
                       YALOService/main.cpp YaloPlugin/widget/dialog.ui)
  string(FIND "${out}" "${named}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name ${named}:\n${out}")
  endif()
endforeach()
foreach(unnamed IN ITEMS clean.cpp clean.ui)
  string(FIND "${out}" "${unnamed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check named ${unnamed}, which is allowed:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
