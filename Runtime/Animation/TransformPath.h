#pragma once

// Finds a transform by a "/"-separated path of names below a transform: an empty
// path is the transform itself, ".." its parent, and a leading "/" starts at the
// root of its hierarchy. Children are tried in order and the first full match
// wins; inactive game objects count.

class Transform;

Transform* FindRelativeTransformByPath(Transform& transform, const char* path);
