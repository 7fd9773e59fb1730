#pragma once

// Hands the font class to the class registry.
void RegisterRuntimeTextRenderingClasses();
