#pragma once

// Texts of the progress, troubleshooting and additional-software views, byte for byte.

#include <string>
#include <vector>

static const std::string textUpdatingFirmwarePrefix = "Updating Firmware... ";
static const std::string textInstallingPythonPrefix = "Installing Python... ";
static const std::string textAdditionalSoftwareTitle = "Additional Software Required";
// The 0x98/0x99 bytes after '?' are what the notice has always carried around "Proceed" and "we'll".
static const std::string textPythonRequiredNotice =
    "This updater requires Python 2 to be installed on your Mac in order to proceed with the Vorra TEMO "
    "firmware update. You may install it manually or click \x3f\x98Proceed\x3f\x3f"
    "and we\x3f\x99ll install it for you.";
static const std::string textTroubleshootingTitle = "Firmware Update Troubleshooting";
static const std::string textTroubleshootingFooter =
    "If all steps above can't fix your issue. You may try to reinstall the firmware in Troubleshooting Mode.";
static const std::string textGoBackAndRetry = "Go Back & Retry";
static const std::string textReinstallInTroubleshootingMode = "Reinstall in Troubleshooting Mode";
static const std::string textUnplugNotice =
    "Please do not disconnect the USB cable, and do not turn off the Vorra TEMO or your PC/Mac.";

static const std::vector<std::string> troubleshootingTips = {
    "Make sure to install the ASIO driver first then try again (for Windows User).",
    "Make sure to run the firmware updater with system administrator privilege.",
    "If the computer doesn't recognize your Vorra, try unplugging and replugging the Vorra USB cable.",
    "Try another USB port, then rerun firmware updater.",
    "Try to reinstall the firmware. Click on \"Eject\" button at the end of the procedure and unplug the USB "
    "cable.",
};
