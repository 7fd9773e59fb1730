#include "Classes/Roved/MetalStandInDisplay.h"

#include "External/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/metal/MetalDisplay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
bool gEnabled = false;
// Both live to the end of the process: the device presents to the display and
// the GPU thread may log until then; the exit path flushes the file.
std::FILE* gLogFile = nullptr;
std::unique_ptr<MetalDisplay> gDisplay;
} // namespace

bool EnableMetalStandIn(const std::string& logPath, std::string& error)
{
    if (!logPath.empty())
    {
        gLogFile = std::fopen(logPath.c_str(), "w");
        if (gLogFile == nullptr)
        {
            error = "--metal-log: cannot write " + logPath + " (" + std::strerror(errno) + ")";
            return false;
        }
        metal::SetLogSink(
            [](const std::string& line)
            {
                std::fputs(line.c_str(), gLogFile);
                std::fputc('\n', gLogFile);
            });
        metal::SetLogEnabled(true);
    }
    gEnabled = true;
    return true;
}

bool IsMetalStandInEnabled()
{
    return gEnabled;
}

void MetalRenderingInit(unsigned width, unsigned height)
{
    if (gDisplay)
        return;
    gDisplay = std::make_unique<MetalDisplay>(width, height);
    SetMetalDisplay(gDisplay.get());
}
