#pragma once

// The internal calls of the managed canvas classes and the rect-transform utility.
void RegisterUIInternalCalls();
