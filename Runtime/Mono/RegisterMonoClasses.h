#pragma once

// Registers the scripting bridge's engine classes (TextAsset, MonoBehaviour,
// MonoScript, MonoManager) with the class registry.
void RegisterRuntimeMonoClasses();
