#pragma once

// The 2D physics classes: settings, collider base, box and polygon colliders.
void RegisterRuntimePhysics2DClasses();
