# Writes and installs the desktop entry for the prefix being installed to;
# run by `cmake --install` with tarnel_entry_template, tarnel_entry_dir,
# tarnel_bindir, tarnel_datadir, TARNEL_DESKTOP_ID and TARNEL_WINDOW_CLASS
# set.
#
# Exec and TryExec name the installed program by its full path: a desktop
# runs an entry with its own search path, which rarely holds the prefix's bin/,
# and a bare name could start another program of that name. CMAKE_INSTALL_PREFIX
# is the final prefix, also when DESTDIR stages the files elsewhere.
if(IS_ABSOLUTE "${tarnel_bindir}")
    set(tarnel_program "${tarnel_bindir}/tarnel")
else()
    set(tarnel_program "${CMAKE_INSTALL_PREFIX}/${tarnel_bindir}/tarnel")
endif()
if(NOT IS_ABSOLUTE "${tarnel_program}")
    message(FATAL_ERROR "The desktop entry needs the program's full path, but the install prefix "
                        "\"${CMAKE_INSTALL_PREFIX}\" is not absolute; install with an absolute --prefix.")
endif()
# The desktop entry rules allow no "=" in the program's path, quoted or not.
string(FIND "${tarnel_program}" "=" tarnel_equals_at)
if(NOT tarnel_equals_at EQUAL -1)
    message(FATAL_ERROR "The desktop entry cannot name \"${tarnel_program}\": a desktop entry's program path "
                        "may not contain \"=\". Install to a prefix without it.")
endif()
# CMake installs "a\b" as the folder b inside a: the program would not be
# where the entry says.
string(FIND "${tarnel_program}" "\\" tarnel_backslash_at)
if(NOT tarnel_backslash_at EQUAL -1)
    message(FATAL_ERROR "Cannot install to \"${CMAKE_INSTALL_PREFIX}\": CMake takes \"\\\" in a path for a "
                        "folder separator. Install to a prefix without it.")
endif()

# A value of type string: backslash and the control characters escaped.
function(tarnel_desktop_string value out)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# One Exec argument: in double quotes when it holds a reserved character,
# with ", `, $ and \ escaped inside them, and "%" doubled so that no field
# code is read into it. The ";" is looked for on its own: in a list of
# arguments CMake would take it as a separator.
function(tarnel_exec_argument value out)
    string(FIND "${value}" ";" at)
    if(at EQUAL -1)
        set(needs_quotes FALSE)
    else()
        set(needs_quotes TRUE)
    endif()
    foreach(reserved " " "\t" "\n" "\"" "'" "\\" ">" "<" "~" "|" "&" "$" "*" "?" "#" "(" ")" "`")
        string(FIND "${value}" "${reserved}" at)
        if(NOT at EQUAL -1)
            set(needs_quotes TRUE)
        endif()
    endforeach()
    if(needs_quotes)
        string(REPLACE "\\" "\\\\" value "${value}")
        string(REPLACE "\"" "\\\"" value "${value}")
        string(REPLACE "`" "\\`" value "${value}")
        string(REPLACE "$" "\\$" value "${value}")
        set(value "\"${value}\"")
    endif()
    string(REPLACE "%" "%%" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

tarnel_exec_argument("${tarnel_program}" tarnel_exec_argument_text)
tarnel_desktop_string("${tarnel_exec_argument_text}" TARNEL_DESKTOP_EXEC)
tarnel_desktop_string("${tarnel_program}" TARNEL_DESKTOP_TRY_EXEC)

# One staging file per prefix, so that installs to two prefixes at once
# (tests run in parallel) do not hand each other their entries.
string(MD5 tarnel_prefix_key "${tarnel_program}")
set(tarnel_entry "${tarnel_entry_dir}/${tarnel_prefix_key}/${TARNEL_DESKTOP_ID}.desktop")
configure_file("${tarnel_entry_template}" "${tarnel_entry}" @ONLY)

if(IS_ABSOLUTE "${tarnel_datadir}")
    set(tarnel_applications_dir "${tarnel_datadir}/applications")
else()
    set(tarnel_applications_dir "${CMAKE_INSTALL_PREFIX}/${tarnel_datadir}/applications")
endif()
# file(INSTALL) puts DESTDIR in front and lists the file in the manifest, as
# install(FILES) would.
file(INSTALL DESTINATION "${tarnel_applications_dir}" TYPE FILE FILES "${tarnel_entry}")
