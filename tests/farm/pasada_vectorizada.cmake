# The wake grid's row propagation must stay vectorised in the release build: the farm library holds
# one clone of PropagarFila per instruction set (GCC names them PropagarFila...avx2.N, ...avx512f.N),
# and the wide clones must multiply and add packed doubles in their registers (ymm for AVX2, zmm for
# AVX-512). A build that fell back to scalar arithmetic (vmulsd/vaddsd only) fails here, naming the
# clone.
foreach(v OBJDUMP FARM)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "Falta -D${v}=...")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${FARM} RESULT_VARIABLE rc OUTPUT_VARIABLE asm
                ERROR_VARIABLE errores)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${FARM} falló (${rc}): ${errores}")
endif()

# The body of every function whose symbol names PropagarFila and the clone, up to the next symbol.
function(cuerpo_del_clon clon salida)
  string(REGEX MATCHALL "<[^>\n]*PropagarFila[^>\n]*\\.${clon}[^>\n]*>:\n([^<]|<[^>\n]*>[^:])*" cuerpos
               "${asm}")
  if(NOT cuerpos)
    message(FATAL_ERROR "${FARM} no tiene el clon ${clon} de PropagarFila")
  endif()
  set(${salida} "${cuerpos}" PARENT_SCOPE)
endfunction()

foreach(par "avx2;ymm" "avx512f;zmm")
  list(GET par 0 clon)
  list(GET par 1 registro)
  cuerpo_del_clon(${clon} cuerpo)
  foreach(op vmulpd vaddpd)
    if(NOT cuerpo MATCHES "${op}[^\n]*%${registro}")
      message(FATAL_ERROR "El clon ${clon} de PropagarFila en ${FARM} no usa ${op} sobre ${registro}: "
                          "la propagación de filas quedó escalar")
    endif()
  endforeach()
  message(STATUS "Clon ${clon} de PropagarFila: vmulpd y vaddpd sobre ${registro}")
endforeach()
