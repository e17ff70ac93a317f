#include "app/states/PythonInstallHost.h"

#include <mutex>

namespace
{
class JuceHostProcess : public HostProcess
{
public:
    bool start(const juce::StringArray& arguments) override { return process.start(arguments); }
    bool isRunning() override { return process.isRunning(); }
    juce::String readAllProcessOutput() override { return process.readAllProcessOutput(); }
    bool kill() override { return process.kill(); }

private:
    juce::ChildProcess process;
};

std::mutex hostMutex;

std::shared_ptr<PythonInstallHost>& installedHost()
{
    static std::shared_ptr<PythonInstallHost> host = std::make_shared<SystemPythonInstallHost>();
    return host;
}
} // namespace

juce::String quoteForShell(const juce::String& text)
{
    return "'" + text.replace("'", "'\\''") + "'";
}

juce::StringArray buildElevatedShellCommand(ElevationMethod method, const juce::String& shellCommand)
{
    if (method == ElevationMethod::polkit)
        return {"pkexec", "sh", "-c", shellCommand};
    const juce::String escaped = shellCommand.replace("\\", "\\\\").replace("\"", "\\\"");
    return {"osascript", "-e", "do shell script \"" + escaped + "\" with administrator privileges"};
}

std::shared_ptr<PythonInstallHost> PythonInstallHost::get()
{
    std::lock_guard<std::mutex> lock(hostMutex);
    return installedHost();
}

void PythonInstallHost::install(std::shared_ptr<PythonInstallHost> host)
{
    std::lock_guard<std::mutex> lock(hostMutex);
    installedHost() = host != nullptr ? std::move(host) : std::make_shared<SystemPythonInstallHost>();
}

bool SystemPythonInstallHost::isFile(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path).existsAsFile();
}

juce::File SystemPythonInstallHost::getExecutableFile()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile);
}

std::unique_ptr<HostProcess> SystemPythonInstallHost::createProcess()
{
    return std::make_unique<JuceHostProcess>();
}

juce::StringArray SystemPythonInstallHost::elevatedShellCommand(const juce::String& shellCommand)
{
#if JUCE_MAC
    return buildElevatedShellCommand(ElevationMethod::appleScript, shellCommand);
#else
    return buildElevatedShellCommand(ElevationMethod::polkit, shellCommand);
#endif
}
