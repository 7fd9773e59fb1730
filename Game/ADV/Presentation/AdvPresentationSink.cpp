/*
 * Routes presentation requests to one replaceable receiver and formats the pieces their lines are
 * made of. Report looks the sink up on each call, so a newly installed sink gets the next request,
 * and the log sink serves while none is installed.
 */
#include "Game/ADV/Presentation/AdvPresentationSink.h"

#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Core/Debug.h"

#include <charconv>

namespace Zurad
{
namespace
{
// Prints each request as one line of the engine log.
class LogPresentationSink final : public IAdvPresentationSink
{
public:
    void OnRequest(const AdvPresentationRequest& request) override { RovedEngine::Debug::Log(Str(request.ToLine())); }
};

LogPresentationSink g_LogPresentationSink;
IAdvPresentationSink* g_PresentationSink = nullptr;
} // namespace

std::string AdvPresentationRequest::ToLine() const
{
    std::string line;
    // The 3 extra characters are "[" and "] ": channel "sound" with a text of 17 characters needs
    // 25.
    line.reserve(channel.size() + text.size() + 3);
    line.append("[").append(channel).append("] ").append(text);
    return line;
}

void AdvPresentation::SetSink(IAdvPresentationSink* sink)
{
    g_PresentationSink = sink;
}

IAdvPresentationSink& AdvPresentation::GetSink()
{
    return g_PresentationSink != nullptr ? *g_PresentationSink : g_LogPresentationSink;
}

void AdvPresentation::Report(std::string_view channel, std::string_view text)
{
    GetSink().OnRequest(AdvPresentationRequest{channel, text});
}

std::string AdvPresentation::FormatNumber(float value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // to_chars writes no terminating zero, so the end pointer bounds the text.
    return std::string(buffer, result.ptr);
}

std::string_view AdvPresentation::FormatText(std::string_view text)
{
    return text.empty() ? std::string_view("-") : text;
}

// Nested scopes must end in reverse order, since each puts back the pointer it found.
AdvPresentationSinkScope::AdvPresentationSinkScope(IAdvPresentationSink& sink) : m_Previous(g_PresentationSink)
{
    g_PresentationSink = &sink;
}

AdvPresentationSinkScope::~AdvPresentationSinkScope()
{
    g_PresentationSink = m_Previous;
}
} // namespace Zurad
