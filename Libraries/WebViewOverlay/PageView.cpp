/*
 * Lays out a page of HTML with litehtml, draws it into RGBA pixels and finds the link under a
 * point. Impl is the container that litehtml calls back for fonts, text widths, clips and drawing.
 * Layout is in points; Px and Scaled turn them into pixels when drawing, while scroll and press
 * positions go the other way. The constructor parses and lays out once, and Draw and LinkAt work
 * on that result. Draw lends its canvas to Impl for the length of the call, so calls on one view
 * must not overlap.
 */
#include "Libraries/WebViewOverlay/PageView.h"

#include "Libraries/OverlayCanvas/OverlayCanvas.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
// The view's own style sheet, under the page's: the display of the elements, the
// spacing of headings, paragraphs and lists, links blue and underlined.
constexpr const char* kViewStyleSheet = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article, main, aside, figure,
figcaption { display: block; }
head, script, style, title, meta, link, template, noscript { display: none; }
li { display: list-item; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
td, th { display: table-cell; padding: 1px; }
th { font-weight: bold; }
body { margin: 8px; font-size: 16px; line-height: normal; color: black; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, p, blockquote, ul, ol, dl { margin: 1em 0; }
h4, h5, h6, b, strong { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
pre, code, tt, kbd, samp { white-space: pre; }
pre { margin: 1em 0; }
ol, ul, dir, menu, dd { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
blockquote { margin-left: 40px; margin-right: 40px; }
hr { border: 1px inset; margin: .5em auto; }
a:link, a:visited { color: #0000EE; text-decoration: underline; }
br { display: block; }
img { display: inline-block; }
center { text-align: center; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
)";

void ToColour(const litehtml::web_color& colour, uint8_t out[3])
{
    out[0] = colour.red;
    out[1] = colour.green;
    out[2] = colour.blue;
}

// Size and metrics are in points, as layout wants them; the scale comes in when text is drawn.
struct Font
{
    OverlayTextStyle style;
    bool underline = false, lineThrough = false;
    OverlayFontMetrics metrics;
};
} // namespace

struct PageView::Impl final : litehtml::document_container
{
    std::string address;
    // The layout's size in points; pixels are points times the scale.
    int32_t width = 0, height = 0;
    float scale = 1.0f;
    // Edges are rounded, not widths, so boxes that touch in points touch in pixels: at scale 1.5
    // an edge at 3 falls on 5 for the box on either side.
    int32_t Px(int32_t points) const { return int32_t(std::lround(float(points) * scale)); }
    OverlayTextStyle Scaled(OverlayTextStyle style) const
    {
        style.size *= scale;
        return style;
    }
    litehtml::context context;
    // Created with pointers to this container and to the context above; declared after the
    // context, it is destroyed before it.
    litehtml::document::ptr document;
    // A handle is a position here plus one, not a pointer, since the vector may move its elements
    // as it grows. That leaves 0 for no font.
    std::vector<Font> fonts;
    std::vector<OverlayCanvas::Clip> clips;
    std::string clicked;

    static OverlayCanvas& CanvasOf(litehtml::uint_ptr hdc) { return *reinterpret_cast<OverlayCanvas*>(hdc); }

    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override
    {
        // The family name is ignored: text is set in the overlay's own faces. Weights from 600 up
        // are bold.
        Font font;
        font.style = OverlayTextStyle{float(size), weight >= 600, italic == litehtml::fontStyleItalic};
        font.underline = (decoration & litehtml::font_decoration_underline) != 0;
        font.lineThrough = (decoration & litehtml::font_decoration_linethrough) != 0;
        font.metrics = MeasureOverlayFont(font.style);
        if (fm != nullptr)
        {
            fm->ascent = font.metrics.ascent;
            fm->descent = font.metrics.descent;
            fm->height = font.metrics.height;
            fm->x_height = font.metrics.xHeight;
            // Asks for spaces to be drawn too, or the line under or through the text would break
            // between words.
            fm->draw_spaces = font.underline || font.lineThrough;
        }
        fonts.push_back(font);
        return litehtml::uint_ptr(fonts.size());
    }
    // Fonts live as long as the page.
    void delete_font(litehtml::uint_ptr) override {}
    // Handle 0 wraps to a huge index, for which at() throws instead of reading outside the vector.
    const Font& FontOf(litehtml::uint_ptr handle) const { return fonts.at(size_t(handle) - 1); }
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override
    {
        // Measured at the unscaled size, since the layout expects points.
        return int(std::lround(MeasureOverlayText(text, FontOf(font).style)));
    }
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                   litehtml::web_color colour, const litehtml::position& pos) override
    {
        OverlayCanvas& canvas = CanvasOf(hdc);
        const Font& font = FontOf(handle);
        uint8_t rgb[3];
        ToColour(colour, rgb);
        // The box's bottom lies one descent below the baseline: bottom 40, descent 4 and scale 2
        // put the baseline on pixel 72.
        const int32_t baseline = Px(pos.bottom() - font.metrics.descent);
        canvas.TextAt(text, float(Px(pos.x)), float(baseline), Scaled(font.style), rgb);
        // A sixteenth of the pixel size: 2 at size 16 and scale 2. The minimum of 1 keeps the line
        // of small text from vanishing.
        const int32_t thickness = std::max(1, int32_t(font.style.size * scale / 16));
        if (font.underline)
            canvas.Fill(Px(pos.x), baseline + Px(1), Px(pos.right()), baseline + Px(1) + thickness, rgb, colour.alpha);
        if (font.lineThrough)
        {
            const int32_t middle = baseline - Px(font.metrics.xHeight / 2);
            canvas.Fill(Px(pos.x), middle, Px(pos.right()), middle + thickness, rgb, colour.alpha);
        }
    }
    // The division truncates: 12 points give 16, 10 points give 13.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "DejaVu Sans"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        OverlayCanvas& canvas = CanvasOf(hdc);
        uint8_t rgb[3];
        ToColour(marker.color, rgb);
        const litehtml::position& p = marker.pos;
        if (marker.marker_type == litehtml::list_style_type_decimal && marker.font != 0)
        {
            const Font& font = FontOf(marker.font);
            const std::string number = std::to_string(marker.index) + ".";
            // The number is measured in points and its advance scaled, so that it ends at the
            // right edge of the marker's box however many digits it has.
            const float advance = MeasureOverlayText(number, font.style);
            canvas.TextAt(number, float(Px(p.right())) - advance * scale, float(Px(p.bottom())), Scaled(font.style),
                          rgb);
            return;
        }
        // Discs, circles and squares all as a small filled square.
        canvas.Fill(Px(p.x), Px(p.y), Px(p.right()), Px(p.bottom()), rgb, marker.color.alpha);
    }
    // Pictures are not loaded: an image takes the size its attributes or style give.
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& size) override
    {
        size.width = size.height = 0;
    }
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& background) override
    {
        if (background.color.alpha == 0)
            return;
        uint8_t rgb[3];
        ToColour(background.color, rgb);
        const litehtml::position& box = background.clip_box;
        CanvasOf(hdc).Fill(Px(box.x), Px(box.y), Px(box.right()), Px(box.bottom()), rgb, background.color.alpha);
    }
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box,
                      bool) override
    {
        OverlayCanvas& canvas = CanvasOf(hdc);
        // The strips lie inside the box: a bottom border of 2 on a box ending at 100 fills 98 to
        // 100. Dashed, dotted and other visible styles come out solid, and rounded corners square.
        const auto edge = [&](const litehtml::border& border, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
        {
            if (border.width <= 0 || border.style == litehtml::border_style_none ||
                border.style == litehtml::border_style_hidden)
                return;
            uint8_t rgb[3];
            ToColour(border.color, rgb);
            canvas.Fill(Px(x0), Px(y0), Px(x1), Px(y1), rgb, border.color.alpha);
        };
        edge(borders.top, box.x, box.y, box.right(), box.y + borders.top.width);
        edge(borders.bottom, box.x, box.bottom() - borders.bottom.width, box.right(), box.bottom());
        edge(borders.left, box.x, box.y, box.x + borders.left.width, box.bottom());
        edge(borders.right, box.right() - borders.right.width, box.y, box.right(), box.bottom());
    }
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t* base) override
    {
        // A relative base is resolved against the page's own address; the result then serves for
        // later links.
        if (base != nullptr && base[0] != '\0')
            address = ResolvePageAddress(address, base);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        clicked = url != nullptr ? ResolvePageAddress(address, url) : std::string();
    }
    void set_cursor(const litehtml::tchar_t*) override {}
    // Works byte by byte: in the C locale just ASCII letters change, and the bytes of longer UTF-8
    // characters pass through. The lambdas take unsigned char because toupper and tolower are
    // undefined for negative values other than EOF.
    void transform_text(litehtml::tstring& text, litehtml::text_transform transform) override
    {
        if (transform == litehtml::text_transform_uppercase)
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
        else if (transform == litehtml::text_transform_lowercase)
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
    }
    // Style sheets of other addresses are not fetched: the page's own styles apply.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    // Set just while Draw runs. The clip callbacks are given no canvas, so they reach it through
    // this, and do nothing while it is null.
    OverlayCanvas* drawing = nullptr;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override
    {
        if (drawing == nullptr)
            return;
        clips.push_back(drawing->clip);
        OverlayCanvas::Clip& clip = drawing->clip;
        // Intersects with the clip in force, so a nested one can narrow it but not widen it: 0 to
        // 100 with 50 to 150 leaves 50 to 100. Corner radii are ignored.
        clip = OverlayCanvas::Clip{std::max(clip.x0, Px(pos.x)), std::max(clip.y0, Px(pos.y)),
                                   std::min(clip.x1, Px(pos.right())), std::min(clip.y1, Px(pos.bottom()))};
    }
    void del_clip() override
    {
        if (drawing == nullptr || clips.empty())
            return;
        drawing->clip = clips.back();
        clips.pop_back();
    }
    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, width, height);
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        // Null leaves it to litehtml to make its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        // In points, so a page's width queries see the layout's size and not the pixels.
        media.width = media.device_width = width;
        media.height = media.device_height = height;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }
};

PageView::PageView(const std::string& html, const std::string& address, int32_t width, int32_t height, float scale)
    : m_Impl(std::make_unique<Impl>()), m_Width(std::max(1, width)), m_Height(std::max(1, height))
{
    m_Impl->address = address;
    m_Impl->scale = scale > 0.0f ? scale : 1.0f;
    // 750 pixels at scale 2 lay out 375 points wide. The size must be set before the document is
    // created, because creating it already calls back for media features.
    m_Impl->width = std::max(1, int32_t(float(m_Width) / m_Impl->scale));
    m_Impl->height = std::max(1, int32_t(float(m_Height) / m_Impl->scale));
    // Must come before the document, which takes its default styles from the context as it is
    // created.
    m_Impl->context.load_master_stylesheet(kViewStyleSheet);
    m_Impl->document = litehtml::document::createFromString(html.c_str(), m_Impl.get(), &m_Impl->context);
    if (m_Impl->document)
        m_Impl->document->render(m_Impl->width);
}

// Defined here, where Impl is complete, since unique_ptr needs the full type to delete it.
PageView::~PageView() = default;

int32_t PageView::ContentHeight() const
{
    // In pixels, and at least the view's height, so a short page still fills the view.
    return m_Impl->document ? std::max(m_Height, m_Impl->Px(m_Impl->document->height())) : m_Height;
}

std::vector<uint8_t> PageView::Draw(int32_t scroll, bool clear) const
{
    std::vector<uint8_t> rgba(size_t(m_Width) * size_t(m_Height) * 4, clear ? 0 : 255);
    if (!m_Impl->document)
        return rgba;
    OverlayCanvas canvas{m_Width, m_Height, rgba};
    m_Impl->drawing = &canvas;
    const litehtml::position clip(0, 0, m_Impl->width, m_Impl->height);
    // Scroll comes in pixels while litehtml draws in points: at scale 2, 101 becomes 51.
    const int32_t scrolled = int32_t(std::lround(float(scroll) / m_Impl->scale));
    m_Impl->document->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), 0, -scrolled, &clip);
    // The canvas is a local, so a pointer kept past this call would dangle.
    m_Impl->drawing = nullptr;
    m_Impl->clips.clear();
    return rgba;
}

std::string PageView::LinkAt(int32_t x, int32_t y, int32_t scroll)
{
    if (!m_Impl->document)
        return {};
    // Without this a press beside the links would return the link of an earlier press.
    m_Impl->clicked.clear();
    litehtml::position::vector redraw;
    const float scale = m_Impl->scale;
    const int32_t px = int32_t(float(x) / scale), py = int32_t(float(y) / scale);
    const int32_t scrolled = int32_t(std::lround(float(scroll) / scale));
    // litehtml reports a click when the button is released on the element it went down on, so both
    // halves are sent. The first pair is the place in the page, with the scroll added; the second
    // is the place in the view.
    m_Impl->document->on_lbutton_down(px, py + scrolled, px, py, redraw);
    m_Impl->document->on_lbutton_up(px, py + scrolled, px, py, redraw);
    return m_Impl->clicked;
}

std::string ResolvePageAddress(const std::string& base, const std::string& link)
{
    const size_t colon = link.find(':');
    const size_t slash = link.find('/');
    // A colon ends a scheme if no slash comes before it: "mailto:a" stands alone, while "a/b:c" is
    // a path.
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return link; // it has a scheme
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos)
        return link;
    const size_t pathStart = base.find('/', schemeEnd + 3);
    const std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    // A link with its own host borrows just the scheme; the +1 keeps the colon.
    if (link.rfind("//", 0) == 0)
        return base.substr(0, schemeEnd + 1) + link;
    if (!link.empty() && link[0] == '/')
        return origin + link;
    if (!link.empty() && (link[0] == '#' || link[0] == '?'))
    {
        // A fragment replaces a fragment and keeps the query, while a query replaces both: on
        // "/a?q#x", "#y" gives "/a?q#y" and "?z" gives "/a?z".
        const size_t cut = base.find_first_of(link[0] == '#' ? "#" : "?#");
        return (cut == std::string::npos ? base : base.substr(0, cut)) + link;
    }
    const std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    // Slashes in the query or fragment must not count as the path's: for "/a/b?c=/d" the search
    // starts back from the question mark, so "e" becomes "/a/e".
    const size_t lastSlash = path.find_last_of('/', path.find_first_of("?#"));
    return origin + path.substr(0, lastSlash + 1) + link;
}
