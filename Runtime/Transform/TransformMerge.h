#pragma once

class Transform;

// Merges a surplus transform of a game object into the one it keeps: into takes
// from's place under from's parent (unless it has a parent of its own), joins
// from's scene as a root when it has none, and adopts from's children; with
// copyLocalValues it also takes from's local position, rotation and scale (a
// RectTransform takes x and y as its anchored position). from is left detached
// and childless, ready to be deleted.
void MergeTransformInto(Transform& from, Transform& into, bool copyLocalValues);

// Installs MergeTransformInto as the game objects' transform repair.
void InstallTransformMerge();
