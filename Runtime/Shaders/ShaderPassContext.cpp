#include "Runtime/Shaders/ShaderPassContext.h"

#include "Runtime/Shaders/ShaderPropertySheet.h"

ShaderPassContext& GetDefaultPassContext()
{
    // The global values (the render loops' shadow maps and depth textures among
    // them) live in the context's own sheet, made with it. Never destroyed: at exit
    // the labelled allocators may be gone before it, and its values would be lost
    // rather than freed.
    static ShaderPropertySheet* globals = new ShaderPropertySheet(kMemShader);
    static ShaderPassContext context{ShaderKeywordSet{}, globals};
    return context;
}
