# The smoke run of a benchmark: it must end well and print, as its last line,
# "ratio: X" with X a number. No time goal: the full-size runs are by hand.
#
#   cmake -DPROGRAM=<benchmark> -DARGS=<arguments separated by ","> -P bench_smoke.cmake

string(REPLACE "," ";" argumentos "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${argumentos}
  RESULT_VARIABLE resultado
  OUTPUT_VARIABLE salida
  ERROR_VARIABLE errores)
message("${salida}")
if(NOT resultado EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${resultado}:\n${errores}")
endif()
string(STRIP "${salida}" salida)
string(REGEX REPLACE ".*\n" "" ultima "${salida}")
if(NOT ultima MATCHES "^ratio: [0-9]+(\\.[0-9]+)?$")
  message(FATAL_ERROR "${PROGRAM}: the last line is not \"ratio: X\" but \"${ultima}\"\n${errores}")
endif()
