#pragma once

// This module's classes (the engine's class registration list calls it).
void RegisterRuntimeAssetBundlesClasses();
