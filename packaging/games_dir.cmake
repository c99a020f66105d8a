# Run by CPack on its staging folder: the program from usr/bin to usr/games, as Debian's policy
# has it for games.
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/pimbo"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/pimbo")
foreach(program ${programs})
  get_filename_component(bin ${program} DIRECTORY)
  get_filename_component(usr ${bin} DIRECTORY)
  file(MAKE_DIRECTORY ${usr}/games)
  file(RENAME ${program} ${usr}/games/pimbo)
  file(GLOB left ${bin}/*)
  if(NOT left)
    file(REMOVE_RECURSE ${bin})
  endif()
endforeach()
if(NOT programs)
  message(FATAL_ERROR "no usr/bin/pimbo under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
