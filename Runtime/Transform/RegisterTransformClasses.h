#pragma once

// Registers the registration entries of Transform and RectTransform. The engine's
// class registration list calls it with the other modules' lists.
void RegisterRuntimeTransformClasses();
