# Run by CPack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS): takes out the postinst
# and postrm that CPack writes for every package with a shared library under /usr/lib, which only
# call ldconfig. The program's two libraries live in its private folder /usr/lib/quavix, found
# through the program's RUNPATH, so the linker cache has nothing to learn of them; lintian warns of
# such scripts (maintscript-calls-ldconfig). The package is unpacked and made again by dpkg-deb
# with everything else as it was.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/without-ldconfig")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
  endif()
  set(dropped FALSE)
  foreach(script postinst postrm)
    set(path "${tree}/DEBIAN/${script}")
    if(NOT EXISTS "${path}")
      continue()
    endif()
    # Only a script that does nothing but call ldconfig goes.
    file(STRINGS "${path}" lines)
    list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|[ \t]*ldconfig|fi|[ \t]*)$")
    if(lines)
      message(FATAL_ERROR "${script} of ${deb} does more than call ldconfig: ${lines}")
    endif()
    file(REMOVE "${path}")
    set(dropped TRUE)
  endforeach()
  if(dropped)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${tree}" "${deb}"
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-deb could not make ${deb} again")
    endif()
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
