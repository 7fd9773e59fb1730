#pragma once

// Whether the build lets the render loops merge small meshes on the CPU. The build
// settings know, but they live in a module above this one, so that module installs
// the answer when its classes start.

using DynamicBatchingSettingQuery = bool (*)();

// Null (nothing installed, as in a player without the build settings' module)
// answers yes, the build settings' own default.
void SetDynamicBatchingSettingQuery(DynamicBatchingSettingQuery query);
bool IsDynamicBatchingEnabledByBuild();
