#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The updater: a console task chosen by the first command-line argument, or the main window.
class AmbrelFwUpgradeLauncherApplication : public juce::JUCEApplication
{
public:
    // The window around the main component, with the system's own title bar.
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow(const juce::String& name);
        ~MainWindow() override;

        // Tells a connected amplifier to return to normal operation, releases it and quits.
        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
    };

    AmbrelFwUpgradeLauncherApplication() = default;
    ~AmbrelFwUpgradeLauncherApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // Runs the console task that args[0] names and returns the process's exit code (1 when any step
    // of the task failed, so scripts can tell; 15 when "--path" refused its file before sending
    // anything), or returns noConsoleMode: the window opens then.
    static int runConsoleMode(const juce::StringArray& args);
    static constexpr int noConsoleMode = -1;

    std::unique_ptr<MainWindow> mainWindow;
};
