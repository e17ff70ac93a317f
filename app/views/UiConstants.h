#pragma once

// The screens' shared texts, house colours and house fonts. Every constant has internal linkage, so
// each module that includes this header holds its own copy.

#include "BinaryData.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <mutex>
#include <string>

// Texts: byte for byte as the screens show them; the blanks around line feeds are part of them.
static const std::string textFirmwareUpdated = "Firmware Updated";
static const std::string textDone = "Done";
static const std::string textExitAndTryAgain = "Exit & Try Again";
static const std::string textUpToDateTitle = "Vorra TEMO is Up-to-Date";
static const std::string textConnectTitle = "Connect to USB,\n then Turn On Your Vorra TEMO";
static const std::string textLongPressTitle = "Long Press PAIR and POWER\n Buttons to Start Update";
static const std::string textTurnOffNotice =
    "Make sure the Vorra TEMO is turned off\n before connecting to your computer with a USB cable.";
static const std::string textUpdatedDescription =
    "Vorra TEMO has been successfully updated to the latest firmware. Vorra TEMO turns off automatically "
    "after a successful firmware update. Turn it back on to start playing!";
static const std::string textUpToDateDescription =
    "Vorra TEMO is running the most recent firmware version, there are no updates available. Plug back in "
    "and start playing!";
static const std::string textPressAndHoldNotice =
    "Press and hold the PAIR and POWER buttons until\n the preset LEDs start to blink. You will be taken to "
    "the\n next screen to confirm before proceeding with the update.";
static const std::string textOkGoNext = "OK. Go Next";
static const std::string textGoBack = "Go Back";
static const std::string textUpdateFailedDescription =
    "Something went wrong during the update process, please disconnect the USB cable, then long press the "
    "power button for 10s to force shut down Vorra TEMO. Then reboot the Vorra TEMO and updater to try "
    "again.";
static const std::string textInstallCancelled = "The installation was cancelled by user.\n";
static const std::string textPythonTimeout =
    "Python installation timeout, please try again.\n The installation of Vorra Firmware will be aborted.";
static const std::string textPythonFailed =
    "Python installation can not be completed, please try again.\n The "
    "installation of Vorra Firmware will be aborted.";
static const std::string textFirmwareTimeout = "Vorra Firmware installation timeout, please try again.\n";
static const std::string textBluetoothIncomplete =
    "Please reopen the updater and\n follow the process again to complete Bluetooth updating.\nIf you still "
    "see this message, please visit our help center and\n contact our support team for detailed "
    "instructions.";
static const std::string textWrongDevice = "Wrong Device";
static const std::string textWrongDeviceDuro =
    "This updater is for Vorra TEMO only, \nplease download the Vorra Duro Firmware Updater";
static const std::string textWrongDeviceFen =
    "This updater is for Vorra TEMO only, \nplease download the Vorra FEN Firmware Updater.";
// The two download captions differ only by their blanks: the main component tells them apart by that.
static const std::string textDownloadDuro = " Download ";
static const std::string textDownloadFen = "Download";
static const std::string textNoDeviceFound =
    "Can't detect any Vorra Amp. Please check the USB connection and try again.";

// A build without the maker's main-controller firmware: what it says where an update would start.
static const std::string textNoFirmwareTitle = "No Firmware\nin This Updater";
static const std::string textNoFirmwareDescription =
    "This updater carries no firmware for the main controller of Vorra TEMO, so nothing was sent to it. "
    "Please use an updater that comes with the maker's firmware.";
static const std::string textNoFirmwareNotice = "This updater carries no firmware.";

static const juce::Colour primaryTextColour{0xffc8c8c8};
static const juce::Colour secondaryTextColour{0xff787878};
static const juce::Colour accentColour{0xffe40009};
static const juce::Colour dividerColour{0x80424242};
static const juce::Colour toastBackgroundColour{0xff404040};
static const juce::Colour darkGreyColour{0xff282828};

// Each font gets its own typeface object made from the embedded face.
static juce::Font createEmbeddedFont(const char* data, int size, float height)
{
    juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    juce::Font font(typeface);
    font.setHeight(height);
    return font;
}

// A house font, made on first use: during static initialisation the framework's own statics, which
// the typeface loader reads, may not be built yet. The font goes with the framework's shut-down, while
// the typeface machinery still exists, and is made again if used after it.
class EmbeddedFont
{
public:
    constexpr EmbeddedFont(const char* const& data, int size, float height)
        : data(data), size(size), height(height)
    {
    }
    EmbeddedFont(const EmbeddedFont&) = delete;
    EmbeddedFont& operator=(const EmbeddedFont&) = delete;
    ~EmbeddedFont() { delete holder; }

    const juce::Font& get() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (holder == nullptr)
            holder = new Holder(*this, createEmbeddedFont(data, size, height));
        return holder->font;
    }

    operator const juce::Font&() const { return get(); }

private:
    struct Holder : juce::DeletedAtShutdown
    {
        Holder(const EmbeddedFont& owner, const juce::Font& font) : owner(owner), font(font) {}
        ~Holder() override { owner.holder = nullptr; }

        const EmbeddedFont& owner;
        const juce::Font font;
    };

    const char* const& data;
    const int size;
    const float height;
    mutable std::mutex mutex;
    mutable Holder* holder = nullptr;
};

static const EmbeddedFont robotoMedium30{BinaryData::RobotoMedium_ttf, BinaryData::RobotoMedium_ttfSize,
                                         30.0f};
static const EmbeddedFont robotoMedium14{BinaryData::RobotoMedium_ttf, BinaryData::RobotoMedium_ttfSize,
                                         14.0f};
static const EmbeddedFont robotoRegular16{BinaryData::RobotoRegular_ttf, BinaryData::RobotoRegular_ttfSize,
                                          16.0f};
static const EmbeddedFont robotoBold14{BinaryData::RobotoBold_ttf, BinaryData::RobotoBold_ttfSize, 14.0f};
