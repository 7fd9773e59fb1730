#pragma once

// Scripts may read the screen back until a download without the site's
// permission filled a texture; the download code clears the permission for the
// rest of the run.
void SetScreenReadAllowed(bool allowed);

class Texture2D;
// A new texture made for a script (with a new instance ID, reset and awake as one
// created by code), before any image is loaded into it.
Texture2D* CreateTexture2DObject();
