# fuzz_target(NAME name SOURCES file... [LIBS lib...] [SEEDS path...] [SEED_LIST file]): the program
# fuzz_<name> in build/fuzz/ and the CTest test fuzz.<name> (label fuzz), which runs every seed through
# it once; build/fuzz/<name>.seeds lists the seeds for scripts/fuzz. SEEDS are folders (their files, not their subfolders) or files, relative to the repository
# root; SEED_LIST names a file of more, one a line, # for comments. Seeds are read where they lie.
#   With BUILD_FUZZERS (the fuzz preset, clang): a libFuzzer program; the test replays the seeds with
#   -runs=0, and what libFuzzer keeps goes to a folder of the build.
#   Otherwise: a plain program whose main (fuzz/replay_main.cpp) hands each seed to the target.
function(fuzz_target)
  cmake_parse_arguments(ARG "" "NAME;SEED_LIST" "SOURCES;LIBS;SEEDS" ${ARGN})
  set(target fuzz_${ARG_NAME})
  set(seeds ${ARG_SEEDS})
  if(ARG_SEED_LIST)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEED_LIST} listed REGEX "^[^#]")
    list(APPEND seeds ${listed})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEED_LIST})
  endif()
  set(folders)
  set(files)
  foreach(seed IN LISTS seeds)
    set(path ${PROJECT_SOURCE_DIR}/${seed})
    if(IS_DIRECTORY ${path})
      list(APPEND folders ${path})
    elseif(EXISTS ${path})
      list(APPEND files ${path})
    else()
      message(FATAL_ERROR "${target}: no seed at ${seed}")
    endif()
  endforeach()

  # The seeds as paths, one a line, for scripts/fuzz.
  list(JOIN folders "\n" listed_folders)
  list(JOIN files "\n" listed_files)
  file(WRITE ${PROJECT_BINARY_DIR}/fuzz/${ARG_NAME}.seeds "${listed_folders}\n${listed_files}\n")

  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${PROJECT_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} mirror_source_tree)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  if(BUILD_FUZZERS)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(found ${PROJECT_BINARY_DIR}/fuzz/${ARG_NAME}-found)
    file(MAKE_DIRECTORY ${found})
    set(command ${target} -runs=0 ${found} ${folders})
    if(files)
      list(JOIN files "," joined)
      list(APPEND command -seed_inputs=${joined})
    endif()
  else()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    set(command ${target} ${folders} ${files})
  endif()
  add_test(NAME fuzz.${ARG_NAME} COMMAND ${command} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(fuzz.${ARG_NAME} PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()
