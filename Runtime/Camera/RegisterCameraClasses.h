#pragma once

// Registers the registration entries of this module's classes.
void RegisterRuntimeCameraClasses();
