# Run by CPack on its staging folder before it packs: every directory gets
# Debian's 0755, whatever umask the install ran under (CPack makes some of
# them itself, outside the install rules' reach).
foreach(staging IN ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}")
  if(NOT staging OR NOT IS_DIRECTORY "${staging}")
    continue()
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${staging}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      file(CHMOD "${entry}" DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endforeach()
