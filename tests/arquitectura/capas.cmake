# The layer picture of docs/architecture.md (its one mermaid block) must be the graph of the build's
# links (capas.mmd, written at configure time by the root CMakeLists.txt).
#   cmake -DDOC=docs/architecture.md -DGRAFO=build/capas.mmd -P capas.cmake
file(READ ${DOC} doc)
file(READ ${GRAFO} grafo)
string(FIND "${doc}" "```mermaid\n" inicio)
if(inicio EQUAL -1)
  message(FATAL_ERROR "${DOC} no tiene el dibujo de las capas (un bloque ```mermaid).")
endif()
math(EXPR inicio "${inicio} + 11")
string(SUBSTRING "${doc}" ${inicio} -1 resto)
string(FIND "${resto}" "```" fin)
string(SUBSTRING "${resto}" 0 ${fin} dibujo)
if(NOT dibujo STREQUAL grafo)
  message(FATAL_ERROR "El dibujo de las capas de ${DOC} ya no es el de los enlaces del proyecto. "
                      "Reemplace el bloque mermaid por el contenido de ${GRAFO}:\n${grafo}")
endif()
