/*
 * Defines the shared gSettings and resets it by assigning fresh defaults.
 */
#include "shell/settings.h"

Settings gSettings;

void ResetSettings() {
  gSettings = Settings{};
}
