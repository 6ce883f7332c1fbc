# Installs the build BUILD into the scratch prefix PREFIJO (emptied first, removed at the end when all
# went well) and checks what an installed copy needs to work on its own: the three programs in
# <prefix>/bin, and aurvend-cli started from there, outside the build tree, answering
# "aurvend-cli VERSION" to --version.
foreach(v BUILD PREFIJO VERSION)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "Falta -D${v}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIJO})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIJO}
                RESULT_VARIABLE rc OUTPUT_VARIABLE salida ERROR_VARIABLE errores)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} --prefix ${PREFIJO} falló (${rc}):\n${salida}${errores}")
endif()

foreach(programa aurvend aurvend-cli aurvend-pasarela)
  if(NOT EXISTS ${PREFIJO}/bin/${programa} OR IS_DIRECTORY ${PREFIJO}/bin/${programa})
    message(FATAL_ERROR "No se instaló ${PREFIJO}/bin/${programa}")
  endif()
endforeach()

execute_process(COMMAND ${PREFIJO}/bin/aurvend-cli --version WORKING_DIRECTORY ${PREFIJO}
                RESULT_VARIABLE rc OUTPUT_VARIABLE version ERROR_VARIABLE errores)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "aurvend-cli ${VERSION}\n")
  string(STRIP "${version}" version)
  message(FATAL_ERROR "${PREFIJO}/bin/aurvend-cli --version terminó con ${rc} y escribió \"${version}\" "
                      "(se esperaba \"aurvend-cli ${VERSION}\")${errores}")
endif()
file(REMOVE_RECURSE ${PREFIJO})
