#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// What the Python installation needs of the system: files, the executable's own place, child
// processes and a way to run a shell command with administrator rights. Kept behind this interface so
// that the installation's logic runs the same on every platform and in tests.

// A child process, used for one command after another (starting again replaces the last one).
class HostProcess
{
public:
    virtual ~HostProcess() = default;

    // Starts the command (program first) with its standard output and error captured.
    virtual bool start(const juce::StringArray& arguments) = 0;
    virtual bool isRunning() = 0;
    // Reads until the process closes its output.
    virtual juce::String readAllProcessOutput() = 0;
    virtual bool kill() = 0;
};

// How a shell command is given administrator rights.
enum class ElevationMethod
{
    appleScript, // osascript ... with administrator privileges
    polkit,      // pkexec sh -c ...
};

// The arguments that run shellCommand through the method. The command's text is escaped for the
// AppleScript string it is placed in.
juce::StringArray buildElevatedShellCommand(ElevationMethod method, const juce::String& shellCommand);

// text as one single-quoted shell word, whatever characters it holds.
juce::String quoteForShell(const juce::String& text);

class PythonInstallHost
{
public:
    virtual ~PythonInstallHost() = default;

    // True for an existing file (not a folder); a relative path is taken from the working directory.
    virtual bool isFile(const juce::String& path) = 0;
    virtual juce::File getExecutableFile() = 0;
    virtual std::unique_ptr<HostProcess> createProcess() = 0;
    virtual juce::StringArray elevatedShellCommand(const juce::String& shellCommand) = 0;

    // The installed host, or the system's own.
    static std::shared_ptr<PythonInstallHost> get();
    // Null goes back to the system's own.
    static void install(std::shared_ptr<PythonInstallHost> host);
};

// The system's own host: JUCE's files and child processes; AppleScript elevation on macOS, polkit
// elsewhere.
class SystemPythonInstallHost : public PythonInstallHost
{
public:
    bool isFile(const juce::String& path) override;
    juce::File getExecutableFile() override;
    std::unique_ptr<HostProcess> createProcess() override;
    juce::StringArray elevatedShellCommand(const juce::String& shellCommand) override;
};
