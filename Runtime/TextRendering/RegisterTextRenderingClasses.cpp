#include "Runtime/TextRendering/RegisterTextRenderingClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/TextRendering/Font.h"

void RegisterRuntimeTextRenderingClasses()
{
    using TextRenderingPrivate::Font;
    RegisterClassCallback(Font::kClassID, &Font::RegisterClass, &Font::InitializeClass, nullptr, &Font::CleanupClass);
}
