# cmake -DLINK_TARGET=NAME "-DLINKS=PATH;PATH..." -P CreateLinks.cmake
# Makes each PATH a symbolic link to NAME, relative, so that the tree it stands in can be moved.
foreach(link IN LISTS LINKS)
  # A parallel build may come here before anything else made the folder.
  get_filename_component(folder ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(REMOVE ${link})
  file(CREATE_LINK ${LINK_TARGET} ${link} SYMBOLIC)
endforeach()
