# What an installed Quavix brings besides the program: its desktop entry, icons, software-centre
# data, manual page and Debian documentation; and the Debian package made of all of it
# (`cpack -G DEB` in a build folder, or scripts/package.sh).
#
# The package is made by CPack's DEB generator: the build already knows every file and where it
# goes, dpkg-shlibdeps computes the dependencies from the binaries, and no second description of
# the install (a debian/ folder with its rules) has to be kept in step with this one.

set(QUAVIX_DATA_DIR ${PROJECT_SOURCE_DIR}/data)

install(FILES ${QUAVIX_DATA_DIR}/${QUAVIX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUAVIX_DATA_DIR}/${QUAVIX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icons: data/icons/hicolor/scalable/apps/<id>.svg is drawn by hand; the PNGs beside it are
# rendered from it (rsvg-convert -w N -h N).
install(DIRECTORY ${QUAVIX_DATA_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The manual page and the changelog are installed compressed, as Debian keeps them.
set(QUAVIX_GZIPPED ${CMAKE_BINARY_DIR}/gzipped)
set(QUAVIX_GZIP_OUTPUTS)
foreach(doc quavix.1 changelog)
  add_custom_command(OUTPUT ${QUAVIX_GZIPPED}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUAVIX_GZIPPED}
    COMMAND gzip -9 -n -c ${QUAVIX_DATA_DIR}/${doc} > ${QUAVIX_GZIPPED}/${doc}.gz
    DEPENDS ${QUAVIX_DATA_DIR}/${doc}
    COMMENT "Compressing ${doc}"
    VERBATIM)
  list(APPEND QUAVIX_GZIP_OUTPUTS ${QUAVIX_GZIPPED}/${doc}.gz)
endforeach()
add_custom_target(quavix_docs ALL DEPENDS ${QUAVIX_GZIP_OUTPUTS})
install(FILES ${QUAVIX_GZIPPED}/quavix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUAVIX_GZIPPED}/changelog.gz ${QUAVIX_DATA_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quavix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quavix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quavix developers")
set(CPACK_PACKAGE_CONTACT "The Quavix developers <developers@quavix.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make iPhone ringtones from music and video files")
# The summary above is the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quavix turns a piece of a music or video file into an iPhone ringtone
(.m4r: AAC, stereo, 48 kHz, 128 kbit/s). It shows the waveform of the
file, lets you pick a segment of up to 40 seconds and preview it, and
makes the ringtone without ever writing over the file it reads.
.
The same conversion runs from scripts without a window:
quavix --make-ringtone.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quavix.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies come from the binaries; the two libraries of the program's own folder are found there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Qt loads its platform plugins at run time, so no binary names them: without them no window opens.
# The window is laid out with the interface font (Tahoma's metrics), which fonts-wine brings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wine")
# Chinese texts need a font with CJK glyphs; the sound of the preview goes through PulseAudio.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pulseaudio | pipewire-pulse")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# No maintainer scripts: the libraries in the program's own folder need no ldconfig.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/QuavixDebScripts.cmake)
# Only the program: no header or archive of the static libraries goes into the package.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
