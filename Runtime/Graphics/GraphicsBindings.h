#pragma once

// Registers the internal calls of RovedEngine.Screen and RovedEngine.Cursor
// (ScreenBindings.cpp), and of RovedEngine.SystemInfo (SystemInfoBindings.cpp).
void RegisterScreenInternalCalls();
void RegisterSystemInfoInternalCalls();
