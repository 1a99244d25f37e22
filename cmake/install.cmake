# What make install puts in place and make deb packs: the program (stripped by both), its
# manual page, the README with its pictures, and the copyright and changelog that a Debian
# package carries.
include(GNUInstallDirs)

set(TAVREL_MAINTAINER "TAVREL developers <tavrel@example.org>"
    CACHE STRING "The maintainer named by the Debian package and its changelog")

set(TAVREL_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${TAVREL_DOC_BUILD})
# The changelog dated by SOURCE_DATE_EPOCH when it is set, so that a package can be made
# again byte for byte.
string(TIMESTAMP tavrel_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT ${TAVREL_DOC_BUILD}/changelog CONTENT
"tavrel (${TAVREL_VERSION}) unstable; urgency=medium

  * Built from the TAVREL sources.

 -- ${TAVREL_MAINTAINER}  ${tavrel_changelog_date}
")

# Compressed as the manual and the changelog are installed: the most, without a time stamp.
function(tavrel_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()
tavrel_gzip(${CMAKE_SOURCE_DIR}/doc/tavrel.1 ${TAVREL_DOC_BUILD}/tavrel.1.gz)
tavrel_gzip(${TAVREL_DOC_BUILD}/changelog ${TAVREL_DOC_BUILD}/changelog.gz)
add_custom_target(tavrel_docs ALL
    DEPENDS ${TAVREL_DOC_BUILD}/tavrel.1.gz ${TAVREL_DOC_BUILD}/changelog.gz)
add_dependencies(tavrel tavrel_docs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS tavrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TAVREL_DOC_BUILD}/tavrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md doc/copyright ${TAVREL_DOC_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/screenshot.svg doc/sample-page.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)

# The Debian package. The program loads libcups, fontconfig, HarfBuzz and libdeflate itself
# (dlopen) when it first prints or writes a PDF, so no tool finds them: they are named here,
# beside the libraries it links, which dpkg-shlibdeps finds. The PDF pages need a monospaced
# font with the box-drawing characters, and a CJK font for CJK text.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VERSION ${TAVREL_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAVREL_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print plain text files well, from a full-screen file list")
# Lines of at most 80 columns, as the package's description shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "TAVREL shows the files of a directory as a list on an 80x25 terminal screen.
Pick a file, or tag several, and print them with a boxed page header, line
numbers, margins, page length and perforation skip, blank-line modes, tab
expansion, line breaking, box-character replacement, printer control codes,
copies and page ranges, through CUPS (raw or as PDF), to a device or into a
file. A file browser, a text viewer, file management and setup screens come
with it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcups2 | libcups2t64, libfontconfig1, libharfbuzz0b, libharfbuzz-subset0, libdeflate0, fonts-dejavu-core | fonts-freefont-ttf")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)
