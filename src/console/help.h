// The quick reference page of Alt-H: a full screen over the main screen, which comes back cell
// for cell, with its cursor, cursor shape and attribute, when a key is pressed.
#pragma once

// Called while the console window is the terminal area; leaves it so.
void ShowHelpScreen();
