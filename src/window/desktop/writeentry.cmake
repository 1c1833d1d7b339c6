# Writes the desktop entry for the prefix being installed to; run by
# `cmake --install` with tarnel_entry_template, tarnel_entry, tarnel_bindir,
# TARNEL_DESKTOP_ID and TARNEL_WINDOW_CLASS set.
if(IS_ABSOLUTE "${tarnel_bindir}")
    set(TARNEL_DESKTOP_EXEC "${tarnel_bindir}/tarnel")
else()
    set(TARNEL_DESKTOP_EXEC "${CMAKE_INSTALL_PREFIX}/${tarnel_bindir}/tarnel")
endif()
# A path that would need quoting in Exec (spaces, quotes, "%", "$" ...) is
# left to the search path instead.
if(NOT TARNEL_DESKTOP_EXEC MATCHES "^[A-Za-z0-9/._+-]+$")
    message(STATUS "The install path needs quoting; the desktop entry runs \"tarnel\" from the search path")
    set(TARNEL_DESKTOP_EXEC "tarnel")
endif()
configure_file("${tarnel_entry_template}" "${tarnel_entry}" @ONLY)
