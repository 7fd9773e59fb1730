#pragma once

// Registers the text-rendering module with the engine modules: its creation
// publishes the ITextRendering interface and hooks the generator cache into the
// engine's events; its shutdown clears the interface and the cache.
void RegisterTextRenderingModule();
