# Checks that docs/LIBRARY.md holds every example program and the outputs it
# shows exactly as they are in docs/examples/.
file(READ ${GUIDE} guide)
file(GLOB programs ${EXAMPLES}/*.cpp)
set(outputs space_group space_group_unknown read_cif read_cif_missing niggli formatter settings
            bonds_and_angles bond_table_cif bond_table_cif_not_the_groups_cell)
list(TRANSFORM outputs PREPEND ${EXAMPLES}/expected/)
list(TRANSFORM outputs APPEND .out)
foreach(file ${programs} ${outputs})
  file(READ ${file} text)
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(FIND "${guide}" "${text}\n```" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docs/LIBRARY.md does not show ${file} as it is")
  endif()
endforeach()
