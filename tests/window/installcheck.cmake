# Installs the build into a fresh prefix and checks what a Linux desktop
# reads there: the executable, the desktop entry, the hicolor icons and the
# AppStream metainfo, and runs desktop-file-validate and appstreamcli on them
# when they are installed (scripts/setup installs both).
# Run with -DBUILD_DIR=... -DPREFIX=... -DDESKTOP_ID=... -DWINDOW_CLASS=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(entry "${PREFIX}/share/applications/${DESKTOP_ID}.desktop")
set(metainfo "${PREFIX}/share/metainfo/${DESKTOP_ID}.metainfo.xml")
set(expected "${PREFIX}/bin/tarnel" "${entry}" "${metainfo}"
    "${PREFIX}/share/icons/hicolor/scalable/apps/${DESKTOP_ID}.svg")
foreach(side 16 24 32 48 64 128 256 512)
    list(APPEND expected "${PREFIX}/share/icons/hicolor/${side}x${side}/apps/${DESKTOP_ID}.png")
endforeach()
foreach(path IN LISTS expected)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

file(STRINGS "${entry}" lines)
foreach(line "Name=Tarnel" "Exec=${PREFIX}/bin/tarnel" "TryExec=${PREFIX}/bin/tarnel" "Icon=${DESKTOP_ID}" "Categories=Development;"
        "StartupWMClass=${WINDOW_CLASS}" "Type=Application")
    list(FIND lines "${line}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks \"${line}\":\n${lines}")
    endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}" RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate refused the entry:\n${output}")
    endif()
else()
    message(WARNING "desktop-file-validate is not installed; the entry was not validated")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}" RESULT_VARIABLE result
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "appstreamcli refused the metainfo:\n${output}")
    endif()
else()
    message(WARNING "appstreamcli is not installed; the metainfo was not validated")
endif()
file(REMOVE_RECURSE "${PREFIX}")
