# cmake -DLINK_TARGET=NAME "-DLINKS=PATH;PATH..." -P CreateLinks.cmake
# Makes each PATH a symbolic link to NAME, relative, so that the tree it stands in can be moved.
foreach(link IN LISTS LINKS)
  file(REMOVE ${link})
  file(CREATE_LINK ${LINK_TARGET} ${link} SYMBOLIC)
endforeach()
