# The farm classes' database members are defined in the db library and nowhere in the farm library,
# as src/db/CMakeLists.txt records: reads the symbols each static library defines (nm) and fails naming
# the member that is missing from db or defined in farm.
foreach(v NM FARM DB)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "Falta -D${v}=...")
  endif()
endforeach()

function(definidos biblioteca salida)
  execute_process(COMMAND ${NM} -C --defined-only ${biblioteca} RESULT_VARIABLE rc OUTPUT_VARIABLE simbolos
                  ERROR_VARIABLE errores)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${biblioteca} falló (${rc}): ${errores}")
  endif()
  set(${salida} "${simbolos}" PARENT_SCOPE)
endfunction()

definidos(${FARM} en_farm)
definidos(${DB} en_db)
foreach(miembro "TParque_ModeloTeorico::Create_FromDB(" "TParque_ModeloTeorico::Create_Superparque("
                "TParque_ModeloTeorico::UpdateInDB(" "TMolino::Create_FromDB(" "TCurvaAerogen::Create_FromDB(")
  string(FIND "${en_db}" " T ${miembro}" en_db_pos)
  if(en_db_pos EQUAL -1)
    message(FATAL_ERROR "${miembro}...) no está definido en ${DB}")
  endif()
  string(FIND "${en_farm}" "${miembro}" en_farm_pos)
  if(NOT en_farm_pos EQUAL -1)
    message(FATAL_ERROR "${miembro}...) está definido en ${FARM}: la biblioteca del parque no debe tener "
                        "sus miembros de base de datos")
  endif()
endforeach()
