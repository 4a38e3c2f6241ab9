# Helpers that keep the per-folder CMake files short.

# Warnings are errors in our own code only.
function(zoo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
    # The browser build's compiler (clang 14) has coroutines only through std::experimental, which
    # it reports as deprecated at every co_await.
    if(EMSCRIPTEN)
        target_compile_options(${target} PRIVATE -Wno-deprecated-experimental-coroutine)
    endif()
    # GCC 12 reports std::string concatenation inlined by the optimiser as overlapping copies (a known
    # false positive inside the standard library); unoptimised builds keep the warning.
    string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}" MATCHES "-O[1-9s]|-Ofast")
        # clang-based tools read these flags from compile_commands.json: they skip a warning they do
        # not know instead of failing on it (GCC itself ignores an unknown -Wno- option).
        target_compile_options(${target} PRIVATE -Wno-unknown-warning-option -Wno-restrict)
    endif()
endfunction()

# zoo_library(NAME FOLDERS f1 f2 ... [FILES folder/a.cpp ...] [EXCLUDE folder/b.cpp ...] DEPS d1 d2 ...)
# One static library from every .cpp in the given folders of src/, plus FILES, less EXCLUDE.
function(zoo_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;FILES;EXCLUDE;DEPS" ${ARGN})
    set(sources "")
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    foreach(file IN LISTS ARG_FILES)
        list(APPEND sources "${CMAKE_SOURCE_DIR}/src/${file}")
    endforeach()
    foreach(file IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/src/${file}")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        zoo_warnings(${name})
    else()
        # A layer whose code has not been written yet.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
