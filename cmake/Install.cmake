# cmake --install: the programs, the message file and the manual pages where Linux
# programs keep them (the prefix is CMAKE_INSTALL_PREFIX, /usr/local by default).
# trendwright and tele.exe start each other from one program folder, which also holds a
# link to prnview (the PDF rendering of print jobs); bin/trendwright links into it. The
# back-end modules (backend-terminal.so, backend-window.so) lie beside the two programs,
# where they open them from.
install(TARGETS trendwright tele_exe RUNTIME DESTINATION ${TW_PROGRAM_DIR})
foreach(_module IN LISTS TW_BACKEND_MODULES)
  install(TARGETS tw_backend_module_${_module} LIBRARY DESTINATION ${TW_PROGRAM_DIR})
endforeach()
install(TARGETS prnview twdump msgc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/KLV.MSG DESTINATION ${TW_DATA_DIR})
file(GLOB _man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/man/*.1)
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(RELATIVE_PATH _programs_from_bin /${CMAKE_INSTALL_BINDIR} /${TW_PROGRAM_DIR})
file(RELATIVE_PATH _bin_from_programs /${TW_PROGRAM_DIR} /${CMAKE_INSTALL_BINDIR})
install(CODE "
  set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${_root}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"${_programs_from_bin}/trendwright\" \"\${_root}/${CMAKE_INSTALL_BINDIR}/trendwright\" SYMBOLIC)
  file(CREATE_LINK \"${_bin_from_programs}/prnview\" \"\${_root}/${TW_PROGRAM_DIR}/prnview\" SYMBOLIC)
  message(STATUS \"Linked: \${_root}/${CMAKE_INSTALL_BINDIR}/trendwright, \${_root}/${TW_PROGRAM_DIR}/prnview\")
")
