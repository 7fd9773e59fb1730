#pragma once

// A presentation sink that keeps the requests' lines instead of printing them,
// installed for the fake's lifetime.

#include "Game/ADV/Presentation/AdvPresentationSink.h"

#include <string>
#include <vector>

namespace AdvTests
{
class RecordingPresentationSink final : public Zurad::IAdvPresentationSink
{
public:
    RecordingPresentationSink() : m_Scope(*this) {}
    void OnRequest(const Zurad::AdvPresentationRequest& request) override { m_Lines.push_back(request.ToLine()); }
    const std::vector<std::string>& Lines() const { return m_Lines; }
    // The lines of one channel ("gfx", "fx", "sound", "movie").
    std::vector<std::string> LinesOf(const std::string& channel) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Lines)
            if (line.starts_with("[" + channel + "]"))
                lines.push_back(line);
        return lines;
    }
    void Clear() { m_Lines.clear(); }

private:
    std::vector<std::string> m_Lines;
    Zurad::AdvPresentationSinkScope m_Scope;
};
} // namespace AdvTests
