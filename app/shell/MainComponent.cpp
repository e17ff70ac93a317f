#include "app/shell/MainComponent.h"

#include "app/states/ConnectedAppState.h"
#include "app/states/ConnectingAppState.h"
#include "app/states/FirmwareUpdateFlow.h"
#include "app/states/InitialAppStates.h"
#include "app/states/PythonInstallFlow.h"
#include "app/states/UpdateResultAppState.h"
#include "app/views/UiConstants.h"
#include "device/bootloader/Bootloader.h"
#include "device/link/ThreadRules.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/KXUsbMidiTz.h"

#include <utility>

const char* const MainComponent::duroFirmwareUpdateUrl =
    "https://help.vantrel.com/hc/articles/vorra-duro-firmware-update-video-tutorial";
const char* const MainComponent::fenFirmwareUpdateUrl =
    "https://help.vantrel.com/hc/articles/vorra-fen-firmware-update";
const char* const MainComponent::learnMoreUrl = "https://www.vantrel.com/products/vorra-temo";
const char* const MainComponent::helpCenterUrl = "https://help.vantrel.com/hc/categories/vorra-temo";

namespace
{
std::function<void(const juce::String&)>& urlOpener()
{
    static std::function<void(const juce::String&)> opener;
    return opener;
}

std::function<void()>& quitRequester()
{
    static std::function<void()> requester;
    return requester;
}

// The browser's outcome is not reported.
void openPage(const juce::String& address)
{
    if (urlOpener())
        urlOpener()(address);
    else
        juce::URL(address).launchInDefaultBrowser();
}

// Posts the framework's quit message and nothing else: the amplifier and polling stay as they are.
void requestQuit()
{
    if (quitRequester())
        quitRequester()();
    else
        juce::JUCEApplicationBase::quit();
}

// The layout managers compute negative sizes for a window narrower than its margins.
int atLeastZero(int size)
{
    return juce::jmax(0, size);
}
} // namespace

MainComponent::MainComponent()
{
    currentState = std::make_unique<InitialAppState>();
    currentStateSerial = ++lastStateSerial;
    createChildViews();
    setSize(375, 667);
    juce::Component::SafePointer<MainComponent> self(this);
    kx::DeviceManager::getInstance()->setDevicesChangedCallback(
        [self](kx::DeviceManager* manager)
        {
            if (self != nullptr)
                self->initialDevicesChangedHandler(manager);
        });
    currentState->enter(this);
}

MainComponent::~MainComponent()
{
    // The state's worker may still read the views: end it while everything exists.
    endStates();
    cancelPendingUpdate();
    // Polling and the callback installed for this window must not outlive it.
    auto* manager = kx::DeviceManager::getInstance();
    manager->stopPolling();
    manager->setDevicesChangedCallback({});
    const std::lock_guard<std::mutex> lock(uiTaskMutex);
    uiTasks.clear();
}

void MainComponent::createChildViews()
{
    devicePictureImage = loadEmbeddedImage(BinaryData::pexilStep1_png, BinaryData::pexilStep1_pngSize);
    devicePicture = std::make_unique<juce::ImageButton>();
    setButtonImage(*devicePicture, devicePictureImage);
    devicePicture->setVisible(true);
    addChildComponent(*devicePicture);

    badgeImage = loadEmbeddedImage(BinaryData::badgeUpd_png, BinaryData::badgeUpd_pngSize);
    badgeButton = std::make_unique<juce::ImageButton>();
    setButtonImage(*badgeButton, badgeImage);
    badgeButton->setVisible(false);
    addChildComponent(*badgeButton);

    initialDeviceInfoView = std::make_unique<InitialDeviceInfoView>();
    initialDeviceInfoView->setVisible(true);
    addChildComponent(*initialDeviceInfoView);
    initialDeviceInfoView->mainButton->addListener(this);
    initialDeviceInfoView->learnMoreButton->addListener(this);
    initialDeviceInfoView->helpCenterButton->addListener(this);
    initialDeviceInfoView->troubleshootingButton->addListener(this);

    connectedDeviceInfoView = std::make_unique<ConnectedDeviceInfoView>();
    addChildComponent(*connectedDeviceInfoView);
    connectedDeviceInfoView->updateButton->addListener(this);
    connectedDeviceInfoView->cancelButton->addListener(this);

    troubleshootingPageView = std::make_unique<TroubleshootingPageView>();
    troubleshootingPageView->goBackButton->addListener(this);
    troubleshootingPageView->reinstallButton->addListener(this);
    addChildComponent(*troubleshootingPageView);

    pythonInstallInfoView = std::make_unique<PythonInstallInfoView>();
    addChildComponent(*pythonInstallInfoView);
    pythonInstallInfoView->proceedButton->addListener(this);
    pythonInstallInfoView->cancelButton->addListener(this);

    progressView = std::make_unique<FirmwareUpdateProgressView>();
    addChildComponent(*progressView);

    messageToast = std::make_unique<MessageToast>();
    addChildComponent(*messageToast);

    troubleshootingBanner = std::make_unique<juce::Label>();
    troubleshootingBanner->setText("Troubleshooting Mode", juce::dontSendNotification);
    troubleshootingBanner->setColour(juce::Label::backgroundColourId, juce::Colour(0xff141414));
    troubleshootingBanner->setColour(juce::Label::textColourId, primaryTextColour);
    troubleshootingBanner->setFont(robotoMedium14);
    troubleshootingBanner->setJustificationType(juce::Justification::centred);
    addChildComponent(*troubleshootingBanner);
}

juce::Image MainComponent::loadEmbeddedImage(const char* data, int size)
{
    juce::MemoryInputStream stream(data, static_cast<size_t>(juce::jmax(0, size)), false);
    return juce::ImageFileFormat::loadFrom(stream);
}

void MainComponent::setButtonImage(juce::ImageButton& button, const juce::Image& image)
{
    const juce::Colour none = juce::Colours::transparentBlack;
    button.setImages(true, true, true, image, 1.0f, none, image, 1.0f, none, image, 1.0f, none, 0.0f);
}

void MainComponent::setDevicePicture(const char* data, int size)
{
    setButtonImage(*devicePicture, loadEmbeddedImage(data, size));
}

std::array<juce::Component*, 5> MainComponent::screenViews() const
{
    return {initialDeviceInfoView.get(), troubleshootingPageView.get(), connectedDeviceInfoView.get(),
            progressView.get(), pythonInstallInfoView.get()};
}

void MainComponent::showOnlyView(juce::Component& view)
{
    for (juce::Component* other : screenViews())
    {
        if (other != &view)
            other->setVisible(false);
    }
    view.setVisible(true);
}

void MainComponent::setUrlOpener(std::function<void(const juce::String&)> opener)
{
    urlOpener() = std::move(opener);
}

void MainComponent::setQuitRequester(std::function<void()> requester)
{
    quitRequester() = std::move(requester);
}

void MainComponent::initialDevicesChangedHandler(kx::DeviceManager* manager)
{
    if (manager->getCurrentDevice() == nullptr)
        return;
    setState(std::make_unique<InitialAppState>());
}

void MainComponent::postUiTask(const std::function<void()>& task)
{
    // Posted from inside a running task: this thread holds the mutex already, and locking the
    // non-recursive mutex again would hang the message thread.
    if (taskRunner.load() == std::this_thread::get_id())
    {
        uiTasks.push_back(task);
        return;
    }
    const std::lock_guard<std::mutex> lock(uiTaskMutex);
    uiTasks.push_back(task);
}

void MainComponent::triggerAsyncUpdate()
{
    juce::AsyncUpdater::triggerAsyncUpdate();
}

void MainComponent::handleAsyncUpdate()
{
    const std::lock_guard<std::mutex> lock(uiTaskMutex);
    taskRunner.store(std::this_thread::get_id());
    struct ClearRunner
    {
        std::atomic<std::thread::id>& runner;
        ~ClearRunner() { runner.store(std::thread::id()); }
    } clearRunner{taskRunner};
    while (!uiTasks.empty())
    {
        const std::function<void()> task = uiTasks.front();
        uiTasks.pop_front();
        task();
    }
}

void MainComponent::setState(std::unique_ptr<AppState> newState)
{
    KX_ASSERT_MESSAGE_THREAD;
    jassert(newState != nullptr);
    if (newState == nullptr || closing.load())
        return;
    std::unique_ptr<AppState> previous = std::exchange(currentState, std::move(newState));
    currentStateSerial = ++lastStateSerial;
    previous.reset();
    currentState->enter(this);
}

StateTicket MainComponent::currentStateTicket()
{
    KX_ASSERT_MESSAGE_THREAD;
    return StateTicket(this, currentStateSerial);
}

void MainComponent::endStates()
{
    closing.store(true);
    // The serial changes first, so that results the worker posts while it ends are dropped.
    currentStateSerial = ++lastStateSerial;
    currentState.reset();
}

void MainComponent::handleMainButton(const std::string& caption)
{
    if (caption == textDone || caption == textExitAndTryAgain)
        requestQuit();
    else if (caption == textOkGoNext)
        setState(std::make_unique<VorraTemoButtonPromptAppState>());
    else if (caption == textGoBack)
        setState(std::make_unique<InitialAppState>());
    else if (caption == textDownloadDuro)
        openPage(duroFirmwareUpdateUrl);
    else if (caption == textDownloadFen)
        openPage(fenFirmwareUpdateUrl);
    // Any other caption comes with the button disabled: nothing to do.
}

void MainComponent::buttonClicked(juce::Button* button)
{
    if (button == initialDeviceInfoView->mainButton.get())
    {
        handleMainButton(button->getButtonText().toStdString());
    }
    else if (button == initialDeviceInfoView->learnMoreButton.get())
    {
        openPage(learnMoreUrl);
    }
    else if (button == initialDeviceInfoView->helpCenterButton.get())
    {
        openPage(helpCenterUrl);
    }
    else if (button == connectedDeviceInfoView->updateButton.get())
    {
        setState(std::make_unique<VorraTemoFwCheckingAppState>());
    }
    else if (button == connectedDeviceInfoView->cancelButton.get())
    {
        if (KXUsbMidiTz* device = kx::DeviceManager::getInstance()->getCurrentDevice())
        {
            bootloader::MessageBuffer buffer{};
            setFwStatus(device, static_cast<uint8_t>(FwStatus::Normal), buffer);
        }
        setState(std::make_unique<InitialAppState>());
    }
    else if (button == initialDeviceInfoView->troubleshootingButton.get())
    {
        setState(std::make_unique<TroubleshootingAppState>());
    }
    else if (button == troubleshootingPageView->goBackButton.get())
    {
        setState(std::make_unique<InitialAppState>());
    }
    else if (button == troubleshootingPageView->reinstallButton.get())
    {
        setState(std::make_unique<ConnectingAppState>(true));
    }
    else if (button == pythonInstallInfoView->proceedButton.get())
    {
        setState(std::make_unique<PythonInstallingAppState>());
    }
    else if (button == pythonInstallInfoView->cancelButton.get())
    {
        setState(std::make_unique<UpdateResultAppState>(
            UpdateResultKind::Failed, static_cast<int32_t>(UpdateErrorCode::InstallCancelled)));
    }
}

void MainComponent::paint(juce::Graphics& g)
{
    // Built once, from the first size painted.
    static const juce::ColourGradient gradient(juce::Colour(0xff3c3c3c), 0.0f, 0.0f, juce::Colour(0xff171717),
                                               static_cast<float>(getWidth()),
                                               0.3f * static_cast<float>(getHeight()), true);
    const juce::Graphics::ScopedSaveState saved(g);
    g.setGradientFill(gradient);
    g.fillAll();
}

void MainComponent::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    juce::Component* view = nullptr;
    for (juce::Component* candidate : screenViews())
    {
        if (candidate->isVisible())
        {
            view = candidate;
            break;
        }
    }

    if (troubleshootingPageView->isVisible())
    {
        devicePicture->setVisible(false);
        const int pageWidth = atLeastZero(width - 100);
        horizontalLayout.setItemLayout(0, pageWidth, pageWidth, pageWidth);
        horizontalLayout.layOutComponents(&view, 1, 50, 0, pageWidth, height, false, true);
        verticalLayout.setItemLayout(0, 256, height, height);
        verticalLayout.setItemLayout(1, 0, height, height);
        verticalLayout.layOutComponents(&view, 1, view->getX(), 20, view->getWidth(), height, true, false);
    }
    else
    {
        devicePicture->setVisible(true);
        juce::Component* picture = devicePicture.get();
        const int pictureWidth = atLeastZero(width - 150);
        horizontalLayout.setItemLayout(0, pictureWidth, pictureWidth, pictureWidth);
        horizontalLayout.layOutComponents(&picture, 1, 75, 0, pictureWidth, height, false, true);
        verticalLayout.setItemLayout(0, 0, 500, 500);
        verticalLayout.setItemLayout(1, 256, height, height);
        verticalLayout.setItemLayout(2, 0, height, height);
        if (view != nullptr)
        {
            horizontalLayout.layOutComponents(&view, 1, 0, 0, width, height, false, true);
            juce::Component* column[] = {picture, view};
            verticalLayout.layOutComponents(column, 2, 0, 40, width, height, true, false);
        }
        else
        {
            verticalLayout.layOutComponents(&picture, 1, 0, 40, width, height, true, false);
        }
    }

    messageToast->setSize(atLeastZero(width - 64), 60);
    messageToast->setTopLeftPosition(32, 550);

    troubleshootingBanner->setBounds(0, 0, width, 40);
    troubleshootingBanner->setVisible(troubleshootingMode);

    badgeButton->setTopLeftPosition(devicePicture->getRight() - 60, devicePicture->getBottom() - 50);
    if (statusBadge == 1)
        badgeImage = loadEmbeddedImage(BinaryData::badgeUpd_png, BinaryData::badgeUpd_pngSize);
    else if (statusBadge == 2)
        badgeImage = loadEmbeddedImage(BinaryData::badgeOk_png, BinaryData::badgeOk_pngSize);
    else if (statusBadge == 3)
        badgeImage = loadEmbeddedImage(BinaryData::badgeErr_png, BinaryData::badgeErr_pngSize);
    if (statusBadge != 0)
    {
        setButtonImage(*badgeButton, badgeImage);
        badgeButton->setVisible(true);
    }
    else
    {
        badgeButton->setVisible(false);
    }
}
