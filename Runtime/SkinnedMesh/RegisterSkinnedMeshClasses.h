#pragma once

// Enters the skinned mesh renderer into the class registration list.
void RegisterRuntimeSkinnedMeshClasses();
