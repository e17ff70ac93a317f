# The project's own code builds warning-free; JUCE comes in as SYSTEM includes so its headers stay quiet.
function(kx_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One test executable per source folder; every .cpp in the folder belongs to it.
function(kx_add_test_suite name folder)
    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE kx_test_main ${ARGN})
    kx_set_warnings(${name})
    # PRE_TEST: listing the tests at build time would start every executable once more per build.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
