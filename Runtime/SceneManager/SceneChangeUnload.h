#pragma once

class Object;

// Whether DestroyPreviousSceneObjects destroys this game object: it is neither
// marked to survive nor persistent.
bool IsDestroyedWithPreviousScene(const Object& gameObject);

// Destroys the previous scene's game objects when a scene loads in single mode:
// every game object that is neither marked to survive (hide flag 4, which the
// scene load sets for the change on the objects kept across scene loads) nor
// persistent, roots first, then what remains; then the loaded scenes are released
// and GlobalCallbacks::previousSceneUnloaded runs. Prints "UnloadTime: %f ms".
void DestroyPreviousSceneObjects();
