# Fails when a C++ source of Kelvo's differs from what the repository's .clang-format makes
# of it, naming the files. Run as: cmake -DSOURCE_DIR=<repository> -P CheckFormat.cmake
cmake_minimum_required(VERSION 3.25)

find_program(CLANG_FORMAT clang-format REQUIRED)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
     ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)

execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE report)
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: error" places "${report}")
    list(TRANSFORM places REPLACE ":[0-9]+:[0-9]+: error$" "")
    list(REMOVE_DUPLICATES places)
    list(JOIN places "\n  " listing)
    message(FATAL_ERROR "Not formatted as .clang-format says (run `make format`):\n  ${listing}")
endif()
