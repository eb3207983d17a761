# Installation and the Debian package: tqvtotal, tovix-setup (the setup
# program under a name of its own), sjis2utf8 for reading table files,
# tqvmake for making catalogue files, their manual pages and bash
# completion, the sample catalogue, the licence and the changelog.

# Manual pages and the changelog go compressed, as Debian keeps them. The
# version in a page's title line is project(VERSION)'s.
set(pages tqvtotal.1 tovix-setup.1 sjis2utf8.1 tqvmake.1)
set(compressed)
foreach(page ${pages})
  set(page_with_version ${PROJECT_BINARY_DIR}/man/${page})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${page_with_version} @ONLY)
  set(output ${page_with_version}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${page_with_version} > ${output}
    DEPENDS ${page_with_version} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
# The package's version: the programs' revision, which they show and which
# stays the original's, and the package's own release after a hyphen, one up
# for each release of the package (each with its changelog entry).
set(TOVIX_PACKAGE_RELEASE 2)
set(package_version ${PROJECT_VERSION}-${TOVIX_PACKAGE_RELEASE})
# The changelog is history and keeps its versions as written; its newest
# entry must be the one of the package being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest_entry LIMIT_COUNT 1)
string(FIND "${newest_entry}" "tovix-tools (${package_version}) " entry_at)
if(NOT entry_at EQUAL 0)
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for ${package_version}: "
                      "${newest_entry}")
endif()
# A package with a release of its own keeps it as changelog.Debian.
set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(documents ALL DEPENDS ${compressed} ${changelog})

install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovix-tools)
install(FILES packaging/copyright ${changelog} DESTINATION ${doc_dir})
# bash-completion loads a command's file by the command's name when it is
# first completed.
install(FILES completion/tqvtotal completion/tovix-setup completion/tqvmake completion/sjis2utf8
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
# The sample every example uses, outside /usr/share/doc, which slim images
# leave out.
install(FILES examples/sample.tqv examples/sample.txt
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/tovix-tools/examples)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tovix-tools")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${TOVIX_PACKAGE_RELEASE}")
# The package's Maintainer: whoever makes the package sets it
# (-DTOVIX_MAINTAINER="Name <address>"); the default is only a placeholder.
set(TOVIX_MAINTAINER "tovix tools maintainers <tovix-tools@example.org>" CACHE STRING
    "The Maintainer field of the Debian package: \"Name <address>\" of whoever makes the package")
set(CPACK_PACKAGE_CONTACT "${TOVIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "book-catalogue totalizer and editor setup for the terminal")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tqvtotal reads the catalogue files (.tqv) of the Tovix book-catalogue
editor, counts the books and adds up their prices in yen for every month,
and shows a full-screen table of one year at a time, which it can write to
a Shift-JIS text file; it also writes the tally as CSV or JSON and a report
page in HTML.
.
tovix-setup asks the editor's setup questions on the terminal and writes
the binary settings file tovix.ini, or shows and changes its settings by
name. sjis2utf8 shows the table files on a UTF-8 terminal. tqvmake makes
catalogue files from a list of books or at random.
.
A sample catalogue is in /usr/share/tovix-tools/examples; bash completes
the commands' options, files and setting names.")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
