# The layer rule, checked on every build: code includes headers of its own
# layer and of the layers below it, never of a layer above.
#
#   cmake -DSOURCE_DIR=<source root> -DLAYERS=<layers> -DSTAMP=<file> -P layers.cmake
#
# LAYERS lists the layers lowest first, separated by ","; an entry holds the path prefixes of
# one layer (from the source root) separated by "|". A file belongs to the
# layer of the longest prefix that starts its path. An include with a folder
# ("outside/db/conexion.h") names a file from the source root; one without
# a folder names a file beside the including one. Includes never climb with
# "..".

string(REPLACE "," ";" LAYERS "${LAYERS}")
set(prefijos)
set(capas)
set(n 0)
foreach(capa ${LAYERS})
  string(REPLACE "|" ";" ps "${capa}")
  foreach(p ${ps})
    list(APPEND prefijos "${p}")
    list(APPEND capas ${n})
  endforeach()
  math(EXPR n "${n} + 1")
endforeach()
list(LENGTH prefijos total)
math(EXPR ultimo "${total} - 1")

# The layer of a path from the source root (-1: none).
function(capa_de ruta salida)
  set(mejor -1)
  set(largo 0)
  foreach(i RANGE ${ultimo})
    list(GET prefijos ${i} p)
    string(LENGTH "${p}" l)
    string(SUBSTRING "${ruta}" 0 ${l} inicio)
    if(inicio STREQUAL p AND l GREATER largo)
      list(GET capas ${i} mejor)
      set(largo ${l})
    endif()
  endforeach()
  set(${salida} ${mejor} PARENT_SCOPE)
endfunction()

set(carpetas)
foreach(p ${prefijos})
  string(REGEX REPLACE "/.*" "" c "${p}")
  list(APPEND carpetas ${c})
endforeach()
list(REMOVE_DUPLICATES carpetas)

set(fallas)
foreach(c ${carpetas})
  file(GLOB_RECURSE archivos RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${c}/*.h ${SOURCE_DIR}/${c}/*.cpp)
  foreach(archivo ${archivos})
    capa_de("${archivo}" capa)
    if(capa LESS 0)
      continue()
    endif()
    list(GET LAYERS ${capa} nombre)
    file(STRINGS ${SOURCE_DIR}/${archivo} lineas REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(linea ${lineas})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" incluido "${linea}")
      if(incluido MATCHES "\\.\\.")
        list(APPEND fallas "${archivo}: #include \"${incluido}\" climbs with \"..\" (name the file from the source root)")
        continue()
      endif()
      if(NOT incluido MATCHES "/")
        continue()
      endif()
      capa_de("${incluido}" otra)
      if(otra GREATER capa)
        list(GET LAYERS ${otra} arriba)
        list(APPEND fallas "${archivo} (layer ${nombre}): #include \"${incluido}\" reaches up to the layer ${arriba}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(fallas)
  list(JOIN fallas "\n  " texto)
  message(FATAL_ERROR "Includes against the layer rule (see the README's layout):\n  ${texto}")
endif()
file(TOUCH ${STAMP})
