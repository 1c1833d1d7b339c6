# Every target of the project links tarnel_options: one place for the language
# standard, the warnings and the Qt defines.
add_library(tarnel_options INTERFACE)
target_compile_features(tarnel_options INTERFACE cxx_std_20)
target_compile_options(tarnel_options INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Werror>)
# A unity build compiles each source file as an included file, where GCC
# warns about a class with a member of a type from the file's anonymous
# namespace, as it would in a header; in a source file that is fine (and
# the warning never fires in an ordinary build).
if(CMAKE_UNITY_BUILD)
    target_compile_options(tarnel_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()
target_compile_definitions(tarnel_options INTERFACE
    QT_NO_KEYWORDS
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)
# The application's own code says which 8-bit text is UTF-8 or Latin-1 and
# never converts a QString to bytes behind its back. Tests (every target
# whose folder is below tests/) keep the implicit conversions for their
# fixtures' literals.
set(tarnel_application_code
    "$<NOT:$<PATH:IS_PREFIX,${PROJECT_SOURCE_DIR}/tests,$<TARGET_PROPERTY:SOURCE_DIR>>>")
target_compile_definitions(tarnel_options INTERFACE
    $<${tarnel_application_code}:QT_NO_CAST_FROM_ASCII>
    $<${tarnel_application_code}:QT_NO_CAST_TO_ASCII>)
target_include_directories(tarnel_options INTERFACE "${PROJECT_SOURCE_DIR}/src")

# Adds every subfolder of the current folder that has its own CMakeLists.txt,
# so that a subsystem joins the build by creating its folder.
function(tarnel_add_subsystems)
    foreach(dir IN LISTS ARGN)
        if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# lld links a test executable several times faster than the default linker
# and in a fraction of its processor time; scripts/setup installs it.
find_program(TARNEL_LLD ld.lld)
option(TARNEL_USE_LLD "Link with lld when it is installed" ON)
if(TARNEL_USE_LLD AND TARNEL_LLD AND NOT APPLE AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    add_link_options(-fuse-ld=lld)
endif()
