// The program's spine: initialisation in its fixed order, the start-up sequence, the single
// polling loop, the shut-down sequence and the fatal error screen.
#pragma once

#include <string>
#include <vector>

#include "screen/text.h"

extern bool quitRequested;

// Every global record back to its start state (the program afresh, for tests).
void ResetProgramState();
// The initialisations that come before StartUp, in their order.
void InitialiseProgram();
// `arguments` are the command-line arguments after the program name.
void StartUp(const std::vector<std::string>& arguments);
void MainLoop();
void ShutDown();
// Shows the fatal error screen with `message` and ends the program with exit code 0.
[[noreturn]] void FatalError(const ShortString& message);
// The program's entry after the platform is in place: initialisation, StartUp, MainLoop,
// ShutDown. Returns the exit code.
int RunOrblink(const std::vector<std::string>& arguments);
