# Runs PROGRAM with ARGUMENTS (separated by "|") and checks its exit code against EXIT_CODE and, when
# given, its error output against the regular expression ERROR_OUTPUT. FRESH_FOLDER is emptied first,
# so every run starts without a save. CONTENT, when given, is copied into FRESH_FOLDER/content with
# the first CONTENT_FROM of CONTENT_FILE replaced by CONTENT_TO, or without CONTENT_REMOVE, and the
# program plays from that copy.
if(FRESH_FOLDER)
    file(REMOVE_RECURSE "${FRESH_FOLDER}")
    file(MAKE_DIRECTORY "${FRESH_FOLDER}")
endif()
set(launcher "")
if(CONTENT)
    file(COPY "${CONTENT}/" DESTINATION "${FRESH_FOLDER}/content")
endif()
if(CONTENT_REMOVE)
    file(REMOVE "${FRESH_FOLDER}/content/${CONTENT_REMOVE}")
endif()
if(CONTENT_FILE)
    file(READ "${FRESH_FOLDER}/content/${CONTENT_FILE}" text)
    string(FIND "${text}" "${CONTENT_FROM}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${CONTENT_FILE} has no \"${CONTENT_FROM}\"")
    endif()
    string(LENGTH "${CONTENT_FROM}" length)
    string(SUBSTRING "${text}" 0 ${at} before)
    math(EXPR rest "${at} + ${length}")
    string(SUBSTRING "${text}" ${rest} -1 after)
    file(WRITE "${FRESH_FOLDER}/content/${CONTENT_FILE}" "${before}${CONTENT_TO}${after}")
endif()
if(CONTENT)
    set(launcher "${CMAKE_COMMAND}" -E env "ZOO_CONTENT_DIR=${FRESH_FOLDER}/content")
endif()
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${launcher} "${PROGRAM}" ${arguments}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT code STREQUAL "${EXIT_CODE}")
    message(FATAL_ERROR "exit code ${code}, expected ${EXIT_CODE}\n--- output\n${output}\n--- errors\n${errors}")
endif()
if(DEFINED ERROR_OUTPUT AND NOT errors MATCHES "${ERROR_OUTPUT}")
    message(FATAL_ERROR "the error output does not match \"${ERROR_OUTPUT}\"\n--- errors\n${errors}")
endif()
