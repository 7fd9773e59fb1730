/*
 * Declares the function that registers the sprite renderer's script calls.
 */
#pragma once

void RegisterSpriteRendererInternalCalls();
