#pragma once

// Enters the sprite renderer into the class registration list.
void RegisterRuntimeSpritesClasses();
