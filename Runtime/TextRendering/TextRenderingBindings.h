#pragma once

// Registers the internal calls of RovedEngine.Font and RovedEngine.TextGenerator
// and routes font texture rebuilds to the managed notification.
void RegisterTextRenderingInternalCalls();
