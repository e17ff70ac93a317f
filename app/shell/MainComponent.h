#pragma once

#include "app/states/AppState.h"
#include "app/states/StateHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kx
{
class DeviceManager;
}

// The main window's content: every screen as a child that is shown or hidden, the device picture
// with its status badge, the troubleshooting banner and the toast. It holds the current screen
// state, turns clicks into state changes and runs the UI tasks that the states post, in order, on
// the message thread. The states reach it as their StateHost, which holds the screens: as the first
// base it deletes them last, after juce::Component has let go of its children.
class MainComponent : public StateHost,
                      public juce::Component,
                      public juce::AsyncUpdater,
                      public juce::Button::Listener
{
public:
    MainComponent();
    ~MainComponent() override;

    void postUiTask(const std::function<void()>& task) override;
    void triggerAsyncUpdate() override;
    // Runs every queued task, in posting order, under uiTaskMutex. A task must not post a task nor
    // switch the state; if one does, its task is queued behind the others instead of deadlocking.
    void handleAsyncUpdate() override;

    void setState(std::unique_ptr<AppState> newState) override;
    // The current state, or null after endStates.
    AppState* getCurrentState() const { return currentState.get(); }
    StateTicket currentStateTicket() override;

    // Deletes the current state, waiting for its worker, and accepts no new one. Called when the
    // window closes, before the device goes away, so no worker outlives the device it uses.
    void endStates();
    // True once endStates has begun. Any thread.
    bool isClosing() const override { return closing.load(); }

    void buttonClicked(juce::Button* button) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Decodes embedded PNG bytes (not copied); data that does not decode gives an empty image.
    static juce::Image loadEmbeddedImage(const char* data, int size);

    // The pages the buttons open in the default browser.
    static const char* const duroFirmwareUpdateUrl;
    static const char* const fenFirmwareUpdateUrl;
    static const char* const learnMoreUrl;
    static const char* const helpCenterUrl;
    // Where opening a page goes; tests replace it. An empty function restores the default browser.
    static void setUrlOpener(std::function<void(const juce::String&)> opener);
    // Where a quit request goes; tests replace it. An empty function restores the application's quit.
    static void setQuitRequester(std::function<void()> requester);

    std::unique_ptr<juce::ImageButton> devicePicture;
    std::unique_ptr<juce::ImageButton> badgeButton;
    std::unique_ptr<juce::Label> troubleshootingBanner;

private:
    bool isCurrentStateSerial(uint64_t serial) const override { return currentStateSerial == serial; }
    void showOnlyView(juce::Component& view) override;
    void setDevicePicture(const char* data, int size) override;

    // setImages with the settings every picture of the window uses.
    static void setButtonImage(juce::ImageButton& button, const juce::Image& image);
    void createChildViews();
    // The five screens, in the order in which the layout looks for the visible one.
    std::array<juce::Component*, 5> screenViews() const;
    void initialDevicesChangedHandler(kx::DeviceManager* manager);
    void handleMainButton(const std::string& caption);

    juce::Image devicePictureImage;
    juce::Image badgeImage;
    juce::StretchableLayoutManager verticalLayout;
    juce::StretchableLayoutManager horizontalLayout;
    std::unique_ptr<AppState> currentState;
    std::deque<std::function<void()>> uiTasks;
    std::mutex uiTaskMutex;
    uint64_t currentStateSerial = 0;
    uint64_t lastStateSerial = 0;
    std::atomic<bool> closing{false};
    // The thread running the queued tasks (holding uiTaskMutex), none otherwise.
    std::atomic<std::thread::id> taskRunner{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
