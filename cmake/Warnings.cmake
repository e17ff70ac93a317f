# The project's own code builds warning-free; JUCE comes in as SYSTEM includes so its headers stay quiet.
function(kx_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One test executable per source folder; every .cpp in the folder and its subfolders belongs to it,
# but for those under a subfolder named in EXCLUDE (a suite of its own).
# kx_add_test_suite(<name> <folder> LIBS <libs...> [LABELS <labels...>] [EXCLUDE <subfolders...>])
function(kx_add_test_suite name folder)
    cmake_parse_arguments(ARG "" "" "LIBS;LABELS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    foreach(subfolder ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${folder}/${subfolder}/")
    endforeach()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE kx_test_main ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE KX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests")
    kx_set_warnings(${name})
    set(labels ${name} ${ARG_LABELS})
    # PRE_TEST: listing the tests at build time would start every executable once more per build.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    # CMake 3.25's discovery script flattens list-valued properties (only the first label survived):
    # label the discovered tests from a script that CTest runs after the discovery.
    set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${label_script}"
         "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
endfunction()
