// Pages laid out and drawn as the web view shows them, and links found under a point.

#include "Libraries/WebViewOverlay/PageView.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
// Reads the red, green and blue bytes of one pixel and leaves out alpha. Rows are packed without
// padding, four bytes to the pixel, so in a 200-wide picture (10, 10) starts at byte (10 * 200 +
// 10) * 4 = 8040.
std::array<uint8_t, 3> Pixel(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y)
{
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// Pixels of the rows [y0, y1) that are neither white nor the given colour.
int32_t InkBetween(const std::vector<uint8_t>& rgba, int32_t width, int32_t y0, int32_t y1)
{
    // Each comparison adds 0 or 1, so any pixel not exactly white counts, the soft edges of
    // letters included.
    int32_t ink = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = 0; x < width; ++x)
            ink += Pixel(rgba, width, x, y) != std::array<uint8_t, 3>{255, 255, 255};
    return ink;
}

// With no margins the rows are known: the block fills 0 to 20 and the text starts at 20. The
// 300-pixel filler pushes both links below a view 100 high, so they are reached only by scrolling.
constexpr const char* kPage = R"(<html><body style="margin:0">
<div style="background:#ff0000; width:50px; height:20px"></div>
<p style="margin:0; color:#000000">Hello</p>
<div style="height:300px"></div>
<a href="/next">next page</a> <a href="roved-app:hello%20there">tell the app</a>
</body></html>)";
} // namespace

TEST(PageViewTest, BlocksAndTextAreDrawnWhereTheyAreLaidOutAndScrollUp)
{
    PageView view(kPage, "http://127.0.0.1:1/dir/page.html", 200, 100);
    const std::vector<uint8_t> top = view.Draw(0);
    ASSERT_EQ(top.size(), size_t(200 * 100 * 4));
    EXPECT_EQ(Pixel(top, 200, 10, 10), (std::array<uint8_t, 3>{255, 0, 0})) << "the red block";
    EXPECT_EQ(Pixel(top, 200, 60, 10), (std::array<uint8_t, 3>{255, 255, 255})) << "beside the block";
    EXPECT_GT(InkBetween(top, 200, 20, 42), 40) << "the text's line below the block";
    EXPECT_GT(view.ContentHeight(), 300);
    // Scrolled by the block's height, the text's line is at the top.
    const std::vector<uint8_t> scrolled = view.Draw(20);
    EXPECT_NE(Pixel(scrolled, 200, 10, 10), (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_GT(InkBetween(scrolled, 200, 0, 22), 40);
}

TEST(PageViewTest, ALinkUnderAPointResolvesAgainstThePage)
{
    PageView view(kPage, "http://127.0.0.1:1/dir/page.html", 400, 100);
    // The furthest useful scroll: the page's last 100 rows fill the view, and the links are in
    // them.
    const int32_t scroll = view.ContentHeight() - 100;
    std::string next, app;
    // Where the font puts the links is not known, so the view is searched: every row, every fourth
    // column, until both have been seen.
    for (int32_t y = 0; y < 100 && (next.empty() || app.empty()); ++y)
        for (int32_t x = 0; x < 400; x += 4)
        {
            const std::string link = view.LinkAt(x, y, scroll);
            if (link.find("/next") != std::string::npos)
                next = link;
            else if (link.rfind("roved-app:", 0) == 0)
                app = link;
        }
    EXPECT_EQ(next, "http://127.0.0.1:1/next");
    EXPECT_EQ(app, "roved-app:hello%20there");
    EXPECT_EQ(view.LinkAt(10, 10, 0), "") << "the red block is no link";
}

TEST(PageViewTest, RelativeAddressesResolveAsBrowsersDo)
{
    // Covers a sibling, a rooted path, a base without a path, a fragment that keeps the query, a
    // borrowed scheme, another scheme left untouched, and files.
    const struct
    {
        const char* base;
        const char* link;
        const char* expected;
    } cases[] = {
        {"http://h:1/a/b.html", "c.html", "http://h:1/a/c.html"},
        {"http://h:1/a/b.html", "/c.html", "http://h:1/c.html"},
        {"http://h:1", "c.html", "http://h:1/c.html"},
        {"http://h:1/a/b.html?q=1", "#top", "http://h:1/a/b.html?q=1#top"},
        {"https://h/a/", "//other/x", "https://other/x"},
        {"http://h/a", "mailto:someone@h", "mailto:someone@h"},
        {"file:///tmp/p/index.html", "next.html", "file:///tmp/p/next.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePageAddress(c.base, c.link), c.expected) << c.base << " + " << c.link;
}
