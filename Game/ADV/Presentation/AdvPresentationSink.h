#pragma once

// Where the presentation managers send what they are asked to show or play.
// Until real drawing and audio stand behind them, each request becomes one short
// line: "[<channel>] <what> <arguments>", e.g.
//     [gfx] character Student pattern happy layer Character fade 0.2
// The default sink prints the line to the engine log; tests install a sink that
// records the requests. Lines depend only on the request, never on timing or
// addresses, so the same scenario always prints the same lines.

#include <string>
#include <string_view>

namespace Zurad
{
struct AdvPresentationRequest
{
    // "gfx" (graphic layers), "fx" (effects, fades, device), "sound", "movie".
    std::string_view channel;
    // The request without its channel: "bg Room fade 0.2".
    std::string_view text;

    // "[channel] text".
    std::string ToLine() const;
};

class IAdvPresentationSink
{
public:
    virtual ~IAdvPresentationSink() = default;
    virtual void OnRequest(const AdvPresentationRequest& request) = 0;
};

namespace AdvPresentation
{
// The sink requests go to; null restores the printing one. The caller keeps the
// sink alive while it is installed.
void SetSink(IAdvPresentationSink* sink);
IAdvPresentationSink& GetSink();
void Report(std::string_view channel, std::string_view text);

// Seconds and other amounts as the shortest text that reads back as the same
// float ("0.2", "0.05", "1"), so lines never carry rounding noise.
std::string FormatNumber(float value);
// A text argument; an empty one reads "-" so that the line keeps its shape.
std::string_view FormatText(std::string_view text);
} // namespace AdvPresentation

// Installs a sink for its lifetime and puts the one before it back.
class AdvPresentationSinkScope
{
public:
    explicit AdvPresentationSinkScope(IAdvPresentationSink& sink);
    ~AdvPresentationSinkScope();
    AdvPresentationSinkScope(const AdvPresentationSinkScope&) = delete;
    AdvPresentationSinkScope& operator=(const AdvPresentationSinkScope&) = delete;

private:
    IAdvPresentationSink* m_Previous;
};
} // namespace Zurad
