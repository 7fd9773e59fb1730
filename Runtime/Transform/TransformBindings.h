#pragma once

// Registers the internal calls of RovedEngine.Transform and GameObject.Find.
void RegisterTransformInternalCalls();
// Registers the internal calls of RovedEngine.RectTransform.
void RegisterRectTransformInternalCalls();
