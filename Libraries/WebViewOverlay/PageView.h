#pragma once

// A page laid out and drawn as the web view shows it: HTML and CSS (no scripts)
// laid out by litehtml at a width, drawn into RGBA pixels, and asked which link
// lies under a point.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PageView
{
public:
    // The page's text and the address it came from (links resolve against it), laid
    // out in points at a size given in pixels, `scale` pixels to the point (CSS
    // pixels are points, as on the phone's screen).
    PageView(const std::string& html, const std::string& address, int32_t width, int32_t height, float scale = 1.0f);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    // The laid-out page's height; at least the view's.
    int32_t ContentHeight() const;
    // The view's pixels, the page scrolled down by `scroll` pixels (rows top first),
    // over white or, `clear`, over nothing: straight-alpha RGBA where the page
    // paints no background.
    std::vector<uint8_t> Draw(int32_t scroll, bool clear = false) const;
    // The absolute address of the link under (x, y) of the view, empty where none is.
    std::string LinkAt(int32_t x, int32_t y, int32_t scroll);

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
    int32_t m_Width, m_Height;
};

// An address relative to a page's, made absolute (scheme and host kept, a path
// from the root or beside the page's).
std::string ResolvePageAddress(const std::string& base, const std::string& link);
