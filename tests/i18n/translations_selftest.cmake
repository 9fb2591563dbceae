# The translation check on a small tree of its own: a tree whose .ts file
# translates every marked text passes; a text marked in the sources but not
# translated, and an entry whose text left the sources, each fail the check,
# which names them and only them.
#
#   cmake -DCHECK=<CheckTranslations.cmake> -DWORK_DIR=<scratch folder> -P translations_selftest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(plugin "${WORK_DIR}/YaloPlugin")
set(ts_head "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"en\" sourcelanguage=\"zh_CN\">\n<context>\n    <name>Form</name>\n")
set(ts_tail "</context>\n</TS>\n")
function(message_entry var source translation)
  set(${var} "    <message>\n        <source>${source}</source>\n        <translation>${translation}</translation>\n    </message>\n" PARENT_SCOPE)
endfunction()
message_entry(weigh "称重" "Weigh")
message_entry(tare "去皮" "Tare")
message_entry(gone "旧文字" "Old text")

set(form_head "#include <QObject>\nclass Form : public QObject\n{\n    Q_OBJECT\n    void texts()\n    {\n")
file(WRITE "${plugin}/form.cpp" "${form_head}        tr(\"称重\");\n        tr(\"去皮\");\n    }\n};\n")
file(WRITE "${plugin}/en.ts" "${ts_head}${weigh}${tare}${ts_tail}")

function(run_check result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DPLUGIN_DIR=${plugin} -DWORK_DIR=${WORK_DIR}/scratch -DTS_FILES=en.ts
                          -P "${CHECK}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_failure what named unnamed)
  run_check(code out)
  if(code EQUAL 0)
    message(FATAL_ERROR "${what} passed the check:\n${out}")
  endif()
  string(FIND "${out}" "${named}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: the check did not name ${named}:\n${out}")
  endif()
  string(FIND "${out}" "${unnamed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${what}: the check named ${unnamed}, which is in step:\n${out}")
  endif()
endfunction()

run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "a tree in step failed the check:\n${out}")
endif()

# A new text in the sources.
file(WRITE "${plugin}/form.cpp" "${form_head}        tr(\"称重\");\n        tr(\"去皮\");\n        tr(\"置零\");\n    }\n};\n")
expect_failure("an untranslated text" "not translated: 置零" "去皮")

# An entry left behind by a text that is gone; the new text translated.
message_entry(zero "置零" "Zero")
file(WRITE "${plugin}/en.ts" "${ts_head}${weigh}${tare}${zero}${gone}${ts_tail}")
expect_failure("a vanished entry" "no longer in the sources: 旧文字" "置零")

# An entry whose translation is marked unfinished.
file(WRITE "${plugin}/en.ts" "${ts_head}${weigh}${zero}    <message>\n        <source>去皮</source>\n        <translation type=\"unfinished\">Tare</translation>\n    </message>\n${ts_tail}")
expect_failure("an unfinished entry" "not translated: 去皮" "称重")

file(REMOVE_RECURSE "${WORK_DIR}")
