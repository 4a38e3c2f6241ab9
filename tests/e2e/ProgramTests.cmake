# The game's command line: a session script through the real program, an expectation that fails,
# and a bad flag. Included from tests/CMakeLists.txt when the front end is built.

set(zoo_e2e_run "${CMAKE_CURRENT_LIST_DIR}/RunProgram.cmake")

add_test(NAME e2e.Program.PlaysTheOnboardingScript
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir|${CMAKE_CURRENT_BINARY_DIR}/e2e-program/onboarding|--script|${CMAKE_CURRENT_LIST_DIR}/onboarding.script"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/onboarding"
        -DEXIT_CODE=0
        -P "${zoo_e2e_run}")

add_test(NAME e2e.Program.NamesTheExpectationThatFailed
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir|${CMAKE_CURRENT_BINARY_DIR}/e2e-program/wrong-stock|--script|${CMAKE_CURRENT_LIST_DIR}/wrong-stock.script"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/wrong-stock"
        -DEXIT_CODE=1
        "-DERROR_OUTPUT=wrong-stock\\.script:5: expect boxes 7: expected \"7\", found \"30\""
        -P "${zoo_e2e_run}")

add_test(NAME e2e.Program.RejectsAnUnknownFlag
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--headless|--sed|1"
        -DEXIT_CODE=2
        "-DERROR_OUTPUT=zoo-isles: unknown option \"--sed\".*Usage: zoo-isles \\[options\\].*--seed N"
        -P "${zoo_e2e_run}")

# Every option takes its value after an equals sign as well: the script is found and played, and
# the seed and the size are read from there.
add_test(NAME e2e.Program.TakesValuesAfterAnEqualsSign
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/equals|--seed=1|--window=390x844|--script=${CMAKE_CURRENT_LIST_DIR}/wrong-stock.script"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/equals"
        -DEXIT_CODE=1
        "-DERROR_OUTPUT=wrong-stock\\.script:5: expect boxes 7: expected \"7\", found \"30\""
        -P "${zoo_e2e_run}")

# A bad flag in either form is named, and the usage follows.
set(zoo_bad_flags
    "AnUnknownFlagWithAValue" "--headless|--sed=1" "unknown option \"--sed\""
    "AFlagThatTakesNoValue" "--headless=yes" "--headless takes no value, not \"yes\""
    "AnEmptyValue" "--headless|--data-dir=" "--data-dir needs a value"
    "ABadNumberAfterTheSign" "--headless|--seed=1e3" "--seed needs a whole number, not \"1e3\""
    "ABadSizeAfterTheSign" "--headless|--window=1600" "--window needs a size like 1280x720 .*, not \"1600\"")
while(zoo_bad_flags)
    list(POP_FRONT zoo_bad_flags name arguments message)
    add_test(NAME e2e.Program.Rejects${name}
        COMMAND ${CMAKE_COMMAND}
            "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
            "-DARGUMENTS=${arguments}"
            -DEXIT_CODE=2
            "-DERROR_OUTPUT=zoo-isles: ${message}.*Usage: zoo-isles \\[options\\]"
            -P "${zoo_e2e_run}")
endwhile()

# Faults in the script itself exit 2 and name the line with a quote of it.
add_test(NAME e2e.Program.StopsAtABadNumberInTheScript
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir|${CMAKE_CURRENT_BINARY_DIR}/e2e-program/bad-number|--script|${CMAKE_CURRENT_LIST_DIR}/bad-number.script"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/bad-number"
        -DEXIT_CODE=2
        "-DERROR_OUTPUT=bad-number\\.script:4: advance 1e9d: \"1e9d\" is not a duration"
        -P "${zoo_e2e_run}")

add_test(NAME e2e.Program.StopsAtAQueryBeforeTheFirstFrame
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir|${CMAKE_CURRENT_BINARY_DIR}/e2e-program/query-too-early|--script|${CMAKE_CURRENT_LIST_DIR}/query-too-early.script"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/query-too-early"
        -DEXIT_CODE=2
        "-DERROR_OUTPUT=query-too-early\\.script:5: expect step 0: the game has not started yet"
        -P "${zoo_e2e_run}")

add_test(NAME e2e.Program.RefusesAFolderAsTheScript
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir|${CMAKE_CURRENT_BINARY_DIR}/e2e-program/folder-script|--script|${CMAKE_CURRENT_LIST_DIR}"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/folder-script"
        -DEXIT_CODE=2
        "-DERROR_OUTPUT=zoo-isles: the script \".*e2e\" is a folder"
        -P "${zoo_e2e_run}")

# A script without line ends (a device) is refused at its line limit instead of read for ever.
add_test(NAME e2e.Program.StopsAnEndlessScriptAtItsLineLimit
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir|${CMAKE_CURRENT_BINARY_DIR}/e2e-program/endless-script|--script|/dev/zero"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/endless-script"
        -DEXIT_CODE=2
        "-DERROR_OUTPUT=zoo-isles: /dev/zero:1: .*: the line is longer than 4096 bytes"
        -P "${zoo_e2e_run}")
set_tests_properties(e2e.Program.StopsAnEndlessScriptAtItsLineLimit PROPERTIES TIMEOUT 60)

add_test(NAME e2e.Program.RefusesBadContentBeforeTheFirstFrame
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir|${CMAKE_CURRENT_BINARY_DIR}/e2e-program/bad-link/data|--script|${CMAKE_CURRENT_LIST_DIR}/onboarding.script"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/bad-link"
        "-DCONTENT=${PROJECT_SOURCE_DIR}/content"
        -DCONTENT_FILE=offers.json
        "-DCONTENT_FROM=https://play.example.com/store/apps/details?id=com.ostrel.skygardens"
        "-DCONTENT_TO=file:///play.example.com/store/apps/details?id=com.ostrel.skygardens"
        -DEXIT_CODE=3
        "-DERROR_OUTPUT=zoo-isles: bad scene content: content/offers\\.json: offers\\[1\\]\\.linkFormat: only http:// and https:// addresses are opened"
        -P "${zoo_e2e_run}")

# The fonts ship with the content: one missing stops the start with a message naming it.
add_test(NAME e2e.Program.RefusesAMissingFontBeforeTheFirstFrame
    COMMAND ${CMAKE_COMMAND}
        "-DPROGRAM=$<TARGET_FILE:zoo-isles>"
        "-DARGUMENTS=--data-dir|${CMAKE_CURRENT_BINARY_DIR}/e2e-program/no-font/data|--script|${CMAKE_CURRENT_LIST_DIR}/onboarding.script"
        "-DFRESH_FOLDER=${CMAKE_CURRENT_BINARY_DIR}/e2e-program/no-font"
        "-DCONTENT=${PROJECT_SOURCE_DIR}/content"
        -DCONTENT_REMOVE=fonts/DejaVuSans-Bold.ttf
        -DEXIT_CODE=3
        "-DERROR_OUTPUT=zoo-isles: bad scene content: .*content/fonts/DejaVuSans-Bold\\.ttf"
        -P "${zoo_e2e_run}")

set_tests_properties(e2e.Program.PlaysTheOnboardingScript e2e.Program.NamesTheExpectationThatFailed
    e2e.Program.RejectsAnUnknownFlag e2e.Program.StopsAtABadNumberInTheScript
    e2e.Program.StopsAtAQueryBeforeTheFirstFrame e2e.Program.RefusesAFolderAsTheScript
    e2e.Program.RefusesBadContentBeforeTheFirstFrame e2e.Program.RefusesAMissingFontBeforeTheFirstFrame
    PROPERTIES TIMEOUT 120)
