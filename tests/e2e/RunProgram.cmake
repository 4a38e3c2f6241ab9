# Runs PROGRAM with ARGUMENTS (separated by "|") and checks its exit code against EXIT_CODE and, when
# given, its error output against the regular expression ERROR_OUTPUT. FRESH_FOLDER is emptied first,
# so every run starts without a save.
if(FRESH_FOLDER)
    file(REMOVE_RECURSE "${FRESH_FOLDER}")
    file(MAKE_DIRECTORY "${FRESH_FOLDER}")
endif()
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND "${PROGRAM}" ${arguments}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT code STREQUAL "${EXIT_CODE}")
    message(FATAL_ERROR "exit code ${code}, expected ${EXIT_CODE}\n--- output\n${output}\n--- errors\n${errors}")
endif()
if(DEFINED ERROR_OUTPUT AND NOT errors MATCHES "${ERROR_OUTPUT}")
    message(FATAL_ERROR "the error output does not match \"${ERROR_OUTPUT}\"\n--- errors\n${errors}")
endif()
