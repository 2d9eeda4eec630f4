# Builds the planted files of tests/layers in the build tree BUILD: the one that includes only
# what platform links must build, the one that includes a header of formats must not.
function(build target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

build(bw_planted_downward code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "an include platform may make did not build:\n${out}")
endif()
build(bw_planted_upward code out)
if(code EQUAL 0)
  message(FATAL_ERROR "platform could include a header of formats")
endif()
# g++ and clang++ word it each their own way.
if(NOT out MATCHES "formats/module_kind.h'?(: No such file| file not found)")
  message(FATAL_ERROR "the planted include failed for another reason:\n${out}")
endif()
