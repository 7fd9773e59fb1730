#pragma once

// The ray-query interface the rendering code reaches without knowing physics.
void CreatePhysXRaycast();
void DestroyPhysXRaycast();
