#include "app/views/UiConstants.h"
#include "app/views/InitialDeviceInfoView.h"
#include "app/views/ViewTexts.h"

#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct TextCase
{
    const char* name;
    const std::string* constant;
    std::string expected;
};

const TextCase sharedTexts[] = {
    {"textFirmwareUpdated", &textFirmwareUpdated, "Firmware Updated"},
    {"textDone", &textDone, "Done"},
    {"textExitAndTryAgain", &textExitAndTryAgain, "Exit & Try Again"},
    {"textUpToDateTitle", &textUpToDateTitle, "Vorra TEMO is Up-to-Date"},
    {"textConnectTitle", &textConnectTitle, "Connect to USB,\n then Turn On Your Vorra TEMO"},
    {"textLongPressTitle", &textLongPressTitle, "Long Press PAIR and POWER\n Buttons to Start Update"},
    {"textTurnOffNotice", &textTurnOffNotice,
     "Make sure the Vorra TEMO is turned off\n before connecting to your computer with a USB cable."},
    {"textUpdatedDescription", &textUpdatedDescription,
     "Vorra TEMO has been successfully updated to the latest firmware. Vorra TEMO turns off automatically "
     "after a successful firmware update. Turn it back on to start playing!"},
    {"textUpToDateDescription", &textUpToDateDescription,
     "Vorra TEMO is running the most recent firmware version, there are no updates available. Plug back in "
     "and start playing!"},
    {"textPressAndHoldNotice", &textPressAndHoldNotice,
     "Press and hold the PAIR and POWER buttons until\n the preset LEDs start to blink. You will be taken to "
     "the\n next screen to confirm before proceeding with the update."},
    {"textOkGoNext", &textOkGoNext, "OK. Go Next"},
    {"textGoBack", &textGoBack, "Go Back"},
    {"textUpdateFailedDescription", &textUpdateFailedDescription,
     "Something went wrong during the update process, please disconnect the USB cable, then long press the "
     "power button for 10s to force shut down Vorra TEMO. Then reboot the Vorra TEMO and updater to try "
     "again."},
    {"textInstallCancelled", &textInstallCancelled, "The installation was cancelled by user.\n"},
    {"textPythonTimeout", &textPythonTimeout,
     "Python installation timeout, please try again.\n The installation of Vorra Firmware will be aborted."},
    {"textPythonFailed", &textPythonFailed,
     "Python installation can not be completed, please try again.\n The installation of Vorra Firmware will "
     "be aborted."},
    {"textFirmwareTimeout", &textFirmwareTimeout, "Vorra Firmware installation timeout, please try again.\n"},
    {"textBluetoothIncomplete", &textBluetoothIncomplete,
     "Please reopen the updater and\n follow the process again to complete Bluetooth updating.\nIf you still "
     "see this message, please visit our help center and\n contact our support team for detailed "
     "instructions."},
    {"textWrongDevice", &textWrongDevice, "Wrong Device"},
    {"textWrongDeviceDuro", &textWrongDeviceDuro,
     "This updater is for Vorra TEMO only, \nplease download the Vorra Duro Firmware Updater"},
    {"textWrongDeviceFen", &textWrongDeviceFen,
     "This updater is for Vorra TEMO only, \nplease download the Vorra FEN Firmware Updater."},
    {"textDownloadDuro", &textDownloadDuro, " Download "},
    {"textDownloadFen", &textDownloadFen, "Download"},
    {"textNoDeviceFound", &textNoDeviceFound,
     "Can't detect any Vorra Amp. Please check the USB connection and try again."},
};

TEST(SharedTexts, everyTextIsExactlyItsBytes)
{
    ASSERT_EQ(std::size(sharedTexts), 24u);
    for (const auto& text : sharedTexts)
        EXPECT_EQ(*text.constant, text.expected) << text.name;
}

TEST(SharedTexts, theTwoDownloadCaptionsDifferOnlyByOneBlankOnEachSide)
{
    EXPECT_EQ(textDownloadDuro, " " + textDownloadFen + " ");
    EXPECT_NE(textDownloadDuro, textDownloadFen);
}

TEST(SharedTexts, lineFeedsAndTheBlanksAroundThemBelongToTheTexts)
{
    EXPECT_EQ(textInstallCancelled.back(), '\n');
    EXPECT_EQ(textFirmwareTimeout.back(), '\n');
    EXPECT_NE(textBluetoothIncomplete.find("updating.\nIf you"), std::string::npos);
    EXPECT_NE(textWrongDeviceDuro.find("only, \nplease"), std::string::npos);
    EXPECT_NE(textWrongDeviceFen.find("only, \nplease"), std::string::npos);
    EXPECT_NE(textWrongDeviceDuro.back(), '.');
    EXPECT_EQ(textWrongDeviceFen.back(), '.');
}

TEST(SharedTexts, aViewShowsTheSameBytesAsThisModulesCopy)
{
    InitialDeviceInfoView view;
    EXPECT_EQ(kxtest::bytes(view.titleLabel->getText()), textConnectTitle);
    EXPECT_EQ(kxtest::bytes(view.descriptionLabel->getText()), textTurnOffNotice);
    EXPECT_EQ(kxtest::bytes(view.mainButton->getButtonText()), textOkGoNext);
}

TEST(SharedColours, valuesAreTheHouseColours)
{
    const std::pair<juce::Colour, juce::uint32> colours[] = {
        {primaryTextColour, 0xffc8c8c8u}, {secondaryTextColour, 0xff787878u},   {accentColour, 0xffe40009u},
        {dividerColour, 0x80424242u},     {toastBackgroundColour, 0xff404040u}, {darkGreyColour, 0xff282828u},
    };
    for (const auto& [colour, argb] : colours)
        EXPECT_EQ(colour.getARGB(), argb);
}

TEST(SharedFonts, eachFontIsRobotoInItsStyleAndHeight)
{
    const struct
    {
        const EmbeddedFont& font;
        const char* style;
        float height;
    } fonts[] = {
        {robotoMedium30, "Medium", 30.0f},
        {robotoMedium14, "Medium", 14.0f},
        {robotoRegular16, "Regular", 16.0f},
        {robotoBold14, "Bold", 14.0f},
    };
    for (const auto& f : fonts)
    {
        const juce::Font& font = f.font;
        EXPECT_EQ(font.getHeight(), f.height) << f.style;
        ASSERT_NE(font.getTypefacePtr(), nullptr);
        EXPECT_EQ(font.getTypefacePtr()->getName(), "Roboto");
        EXPECT_EQ(font.getTypefacePtr()->getStyle(), f.style);
    }
}

TEST(SharedFonts, fontsFromTheSameFaceHaveTheirOwnTypefaces)
{
    const juce::Font& medium30 = robotoMedium30;
    const juce::Font& medium14 = robotoMedium14;
    EXPECT_NE(medium30.getTypefacePtr().get(), medium14.getTypefacePtr().get());
    EXPECT_EQ(&robotoMedium30.get(), &robotoMedium30.get()) << "a font is made once";
}

TEST(ViewTexts, progressPrefixesEndWithOneBlank)
{
    EXPECT_EQ(textUpdatingFirmwarePrefix, "Updating Firmware... ");
    EXPECT_EQ(textInstallingPythonPrefix, "Installing Python... ");
    EXPECT_EQ(textUpdatingFirmwarePrefix.size(), 21u);
    EXPECT_EQ(textInstallingPythonPrefix.size(), 21u);
}

TEST(ViewTexts, pythonNoticeKeepsItsOddBytesAroundProceedAndWell)
{
    const std::string expected =
        std::string("This updater requires Python 2 to be installed on your Mac in order to "
                    "proceed with the Vorra TEMO firmware update. You may install it "
                    "manually or click ") +
        "\x3f\x98" + "Proceed" + "\x3f\x3f" + "and we" + "\x3f\x99" + "ll install it for you.";
    EXPECT_EQ(textPythonRequiredNotice, expected);
    EXPECT_EQ(textPythonRequiredNotice.size(), 194u);
}

TEST(ViewTexts, troubleshootingTextsAndTips)
{
    EXPECT_EQ(textAdditionalSoftwareTitle, "Additional Software Required");
    EXPECT_EQ(textTroubleshootingTitle, "Firmware Update Troubleshooting");
    EXPECT_EQ(textTroubleshootingFooter,
              "If all steps above can't fix your issue. You may try to reinstall the "
              "firmware in Troubleshooting Mode.");
    EXPECT_EQ(textGoBackAndRetry, "Go Back & Retry");
    EXPECT_EQ(textReinstallInTroubleshootingMode, "Reinstall in Troubleshooting Mode");

    const std::vector<std::string> tips = {
        "Make sure to install the ASIO driver first then try again (for Windows User).",
        "Make sure to run the firmware updater with system administrator privilege.",
        "If the computer doesn't recognize your Vorra, try unplugging and replugging the Vorra USB cable.",
        "Try another USB port, then rerun firmware updater.",
        "Try to reinstall the firmware. Click on \"Eject\" button at the end of the procedure and unplug the "
        "USB "
        "cable.",
    };
    EXPECT_EQ(troubleshootingTips, tips);
    EXPECT_EQ(troubleshootingTips.back().size(), 108u);
}
} // namespace
