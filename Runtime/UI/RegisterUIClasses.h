#pragma once

// Enters the canvas, the canvas renderer and the canvas group into the class
// registration list (the canvas's class initialisation creates the registry).
void RegisterRuntimeUIClasses();
