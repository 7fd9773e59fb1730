#pragma once

// A canvas layout written one element per line, built as game objects with
// canvases, canvas groups and canvas renderers, rebuilt by the canvas module, and
// described batch by batch or drawn into a picture. The tool and its tests share it.
//
//     canvas NAME overlay|camera|world [scale S] [order N] [in PARENT]
//     group NAME ALPHA [in PARENT]
//     quad NAME X Y W H #RRGGBBAA [material M] [in PARENT]
//     rawimage NAME X Y W H #RRGGBBAA [raycast off] [mask] [in PARENT]
//     image NAME X Y W H #RRGGBBAA [raycast off] [mask] [in PARENT]
//     text NAME X Y W H "TEXT" [size N] [#RRGGBBAA] [in PARENT]
//     button NAME X Y W H "LABEL" [#RRGGBBAA] [in PARENT]
//     toggle NAME X Y W H [on] [in PARENT]
//     hgroup|vgroup NAME X Y W H [spacing S] [in PARENT]
//     grid NAME X Y W H CELLW CELLH [spacing S] [in PARENT]
//     rectmask NAME X Y W H [in PARENT]
//     scaler CANVAS REFW REFH [match M]
//     slider NAME X Y W H [value V] [in PARENT]
//     scrollbar NAME X Y W H [value V] [size S] [vertical] [in PARENT]
//     scrollview NAME X Y W H [content H] [in PARENT]
//     dropdown NAME X Y W H "A|B|C" [value N] [in PARENT]
//     inputfield NAME X Y W H [placeholder "TEXT"] [in PARENT]
//     default CONTROL NAME X Y [in PARENT]
//
// Quads are in canvas units from the lower-left corner of their canvas; each
// material name is a copy of the default UI material. Raw images are the managed
// UI's RawImage components (white texture), their rectangle in canvas units from
// the lower-left corner of their parent; "mask" adds a Mask (stencil) for their
// children. Images, texts (DejaVu Sans), buttons, toggles, layout groups and
// rect masks are the managed UI's components, placed the same way; a layout
// group places its children itself. A scaler scales its canvas with the screen
// against the reference size. Sliders, scroll bars, scroll views, drop-downs and
// input fields are the UI's default controls (UI.DefaultControls, with sprites
// made here), placed at their rectangle; elements "in" a scroll view go in its
// content (H high, hung from its top). "default CONTROL" is the factory's control
// of that name (panel, button, text, image, rawimage, slider, scrollbar, toggle,
// inputfield, dropdown, scrollview) at its own size, its lower-left corner at
// X Y (a panel fills its parent). An element without "in" goes under the last
// canvas above it; a canvas without "in" is a root.

#include "Managed/Engine/Input/Input.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameObject;
namespace RovedEngine
{
struct Font;
namespace UI
{
struct RawImage;
}
} // namespace RovedEngine

struct UIDemoElement
{
    enum Kind
    {
        kCanvas,
        kGroup,
        kQuad,
        kRawImage,
        kImage,
        kText,
        kButton,
        kToggle,
        kHorizontalGroup,
        kVerticalGroup,
        kGrid,
        kRectMask,
        kScaler,
        kSlider,
        kScrollbar,
        kScrollView,
        kDropdown,
        kInputField,
        kDefault
    };
    Kind kind = kQuad;
    std::string name;
    std::string parent; // empty: the last canvas (or none, for a canvas)
    int32_t line = 0;
    // Canvas
    int32_t renderMode = 0; // 0 overlay, 1 camera, 2 world
    float scale = 1.0f;
    int32_t order = 0;
    bool hasOrder = false;
    // Group
    float alpha = 1.0f;
    // Quad and raw image
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    ColorRGBA8 color{255, 255, 255, 255};
    std::string material; // empty: the default UI material
    // Raw image
    bool raycastTarget = true;
    bool mask = false;
    // Text and button
    std::string text;
    int32_t fontSize = 14;
    // Toggle
    bool isOn = false;
    // Layout groups
    float spacing = 0.0f;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    // Scaler (its canvas is the parent)
    float referenceWidth = 0.0f, referenceHeight = 0.0f;
    float match = 0.0f;
    // Slider, scroll bar (value from 0 to 1) and drop-down (the option shown)
    float value = 0.0f;
    bool hasValue = false;
    float barSize = 0.2f;
    bool vertical = false;
    // Scroll view
    float contentHeight = 300.0f;
    // Drop-down
    std::vector<std::string> options;
    // Input field: the placeholder is the text; default control: its factory name
    std::string control;
};

// False with "line N: reason" in error for a line that does not read.
bool ParseUIDemoLayout(const std::string& text, std::vector<UIDemoElement>& elements, std::string& error);

// The engine as the scene needs it, in the player's order: every class and a
// screen of the size first; then, once the caller has made a device current, the
// job system, the class post-initializers (the built-in textures) and the
// message table. Once per process each.
void PrepareUIDemoEngine(int32_t screenWidth, int32_t screenHeight);
void StartUIDemoGraphics();
// The managed UI's elements (all but canvases, groups and quads) and taps need the
// managed UI layer too: StartUIDemoScripts (Tools/UI/UIDemoScripts.h), after
// StartUIDemoGraphics.

struct UIDemoFrame
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<ColorRGBA8> pixels; // rows bottom first, as read back (alpha as blended)
    dynamic_array<uint8_t> png;     // RGB: the screen keeps no alpha
};

class UIDemoScene
{
public:
    // Without noting, the controls' events are not written to the event log (a
    // benchmark's scene: the log's lines are made on the heap).
    explicit UIDemoScene(bool noteControlEvents = true);
    ~UIDemoScene();
    UIDemoScene(const UIDemoScene&) = delete;
    UIDemoScene& operator=(const UIDemoScene&) = delete;

    // False with the reason when a parent or material cannot be had.
    bool Build(const std::vector<UIDemoElement>& elements, std::string& error);
    // The frame's canvas passes up to the finished geometry.
    void Update();
    // "canvas NAME: B batches, D draw calls, V vertices" for every canvas (roots in
    // drawing order, each followed by its nested canvases), then its batches.
    std::string DescribeBatches() const;
    // Once: an event system with the standalone input module, a graphic raycaster
    // on each root canvas and a logger on each raw image (see UIDemoEventLog), and
    // the frame that activates the module.
    void StartEventSystem();
    // One frame: the canvases' passes, then the scripts' frame with these touches
    // (pixels from the lower-left corner).
    void RunTouchFrame(const std::vector<RovedEngine::Touch>& touches, double seconds = 1.0 / 60.0);
    // The scene's root objects and its event system's object activated or not
    // (a process with several scenes keeps one event system active, which becomes
    // the current one).
    void SetActive(bool roots, bool eventSystem);
    // The pointers the input module keeps data for.
    int32_t TrackedPointerCount() const;
    // The font of the scene's texts, made from the font file when no text made it
    // before (DejaVu Sans for those); null when the file is not a font.
    RovedEngine::Font* LoadFont(const std::string& path);
    // The object of the element (or canvas) of that name; null when there is none.
    GameObject* FindObject(const std::string& name) const;
    // The raw images' objects and managed components, in the layout's order.
    const std::vector<GameObject*>& RawImageObjects() const;
    const std::vector<RovedEngine::UI::RawImage*>& RawImages() const;
    // A tap at the point through the event system (started when it is not): the
    // touch's began frame and its ended frame. What the loggers heard, in order
    // ("enter|down|up|click|exit NAME", and "clicked NAME" or "toggle NAME on|off"
    // from the buttons' and toggles' events; "slider|scrollbar NAME 0.50",
    // "scrollview NAME 0.00,1.00", "dropdown NAME 2" and "end edit NAME \"TEXT\""
    // from the other controls' events).
    std::vector<std::string> Tap(float x, float y);
    // A finger put down at the first point, moved to the second over ten frames and
    // lifted there, then a second of frames for what it set moving; what was heard.
    std::vector<std::string> Drag(float x0, float y0, float x1, float y1);
    // The text typed on the touch keyboard a focused input field opened, then done;
    // false when no keyboard is open.
    bool Type(const std::string& text, std::vector<std::string>& heard);
    // The frame through a camera into a render texture of the screen's size (camera
    // and world canvases) with the overlays on top, read back. Needs a real device.
    bool Draw(UIDemoFrame& frame, std::string& error);

    struct Objects;

private:
    struct Builder;
    std::unique_ptr<Objects> m_Objects;
};
