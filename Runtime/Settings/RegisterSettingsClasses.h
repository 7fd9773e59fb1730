#pragma once

// Registers the settings managers (player settings, the initialize-on-load
// manager) with their class hooks into the global class registry.
void RegisterRuntimeSettingsClasses();
