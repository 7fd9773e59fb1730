#pragma once

// Registers the internal calls of RovedEngine.Texture, RovedEngine.Texture2D and
// the screen read-back.
void RegisterTextureInternalCalls();

// Scripts may read the screen back until a download without the site's
// permission filled a texture; the download code clears the permission for the
// rest of the run.
void SetScreenReadAllowed(bool allowed);
