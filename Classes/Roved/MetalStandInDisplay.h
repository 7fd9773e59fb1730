#pragma once

#include <string>

// Metal on this platform is the recording stand-in: the host turns it on
// (--metal-standin), and the shell then selects Metal and brings up the display
// the Metal device presents to. Its call log can go to a file (--metal-log).

// False with the reason in error when the log file cannot be written.
bool EnableMetalStandIn(const std::string& logPath, std::string& error);
bool IsMetalStandInEnabled();
// The main display's Metal layer, drawables and depth texture, sized in pixels;
// installed for the Metal device before the engine creates it.
void MetalRenderingInit(unsigned width, unsigned height);
