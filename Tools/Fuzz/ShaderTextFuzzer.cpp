#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"

#include <cstddef>
#include <cstdint>

// libFuzzer target over what shader assets bring from content files: shader text
// (the scanner, the grammar and the build of the runtime shader, on no device) and
// compiled program blobs (the same bytes go through the blob reader).

namespace
{
// Bad text is reported by the thousand: the console stays quiet.
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngineForTool("ShaderTextFuzzer");
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShaderErrors errors;
    std::unique_ptr<Shading::ParserShader> parsed;
    Shading::ShaderBuildEnvironment environment;
    Shading::ParseAndCreateShader(reinterpret_cast<const char*>(data), size, &parsed, errors, 4, environment);
    std::unique_ptr<Shading::ParserSubProgram> blob(Shading::ReadSubProgramBlob(data, data + size));
    return 0;
}
