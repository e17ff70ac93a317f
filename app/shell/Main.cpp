#include "app/shell/AmbrelFwUpgradeLauncherApplication.h"

START_JUCE_APPLICATION(AmbrelFwUpgradeLauncherApplication)
