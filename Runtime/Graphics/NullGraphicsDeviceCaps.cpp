/*
 * Assigns just the five texts; numbers and flags stay as the caller's record had them.
 */
#include "Runtime/Graphics/NullGraphicsDeviceCaps.h"

#include "Runtime/Graphics/GraphicsCaps.h"

void FillNullGraphicsDeviceCaps(GraphicsCaps& caps)
{
    caps.rendererName = "Null Device";
    caps.vendorName = "None";
    caps.apiVersionText = "NULL 1.0";
    caps.versionText = "NULL 1.0";
    caps.driverText = "n/a";
}
