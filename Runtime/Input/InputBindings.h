#pragma once

// Registers the internal calls of RovedEngine.Input (with Application.Quit),
// RovedEngine.Time and RovedEngine.Handheld (InputBindings.cpp), and of
// RovedEngine.TouchScreenKeyboard (TouchScreenKeyboardBindings.cpp).
void RegisterInputInternalCalls();
void RegisterTimeInternalCalls();
void RegisterHandheldInternalCalls();
void RegisterTouchScreenKeyboardInternalCalls();
