find_package(JUCE 7.0.5 CONFIG REQUIRED)

# The JUCE modules are compiled once, here, and shared by the core, the app, the tests and the benches.
add_library(kx_juce STATIC)
target_link_libraries(kx_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_audio_basics
        juce::juce_audio_devices
    PUBLIC
        # A plain library that compiles juce_graphics must bring the image libraries itself.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

set(KX_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    # No web view or curl: webkit and libcurl are then never linked.
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    # GPLv3 lets the splash screen go.
    JUCE_DISPLAY_SPLASH_SCREEN=0
    # Tests pump the message loop with runDispatchLoopUntil; one module build serves app and tests.
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_events=1
    JUCE_MODULE_AVAILABLE_juce_data_structures=1
    JUCE_MODULE_AVAILABLE_juce_graphics=1
    JUCE_MODULE_AVAILABLE_juce_gui_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_devices=1
    JUCE_APPLICATION_NAME_STRING="Vorra Temo Firmware Updater"
    JUCE_APPLICATION_VERSION_STRING="1.0.0")
target_compile_definitions(kx_juce PUBLIC ${KX_JUCE_DEFINITIONS}
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
target_include_directories(kx_juce SYSTEM PUBLIC /usr/share/juce/modules)
