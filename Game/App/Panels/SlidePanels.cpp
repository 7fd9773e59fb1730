/*
 * Toggles start coroutines that move screen objects by a relative offset, one step per frame, and
 * then land on the computed end point. SlideMenu keeps two parallel flag lists, open and moving,
 * that share one numbering: first the entries of items, then either the web view or the side
 * items. Start has to run before Toggle, since it measures the menu and fills those lists. A
 * coroutine marks its target as moving before its first yield and unmarks it at the end, and
 * Toggle passes over marked targets. SlideUpPanel works the same way with a single pair of flags.
 */
#include "Game/App/Panels/SlidePanels.h"

#include "Game/App/AppText.h"
#include "Game/App/Web/WebViewBridge.h"
#include "Game/App/Web/WebViewScreen.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/SceneManager/SceneManager.h"
#include "Managed/Engine/Transform/RectTransform.h"

#include <cstdio>

using namespace ri2var;
using RovedEngine::Vector3;

namespace App
{
namespace
{
constexpr float kDefaultDuration = 0.3f;
constexpr float kDefaultSideDistance = 5.07f;
// The menu's width is given in units of a 750-unit-wide layout.
constexpr float kLayoutScreenWidth = 750.0f;

// Progress is not clamped here, so a curve that returns 1.1 carries an offset of 300 to 330.
Vector3 Along(const Vector3& start, const Vector3& offset, float progress)
{
    return start + offset * progress;
}

// Entries are set to false and kept, because the list's length must go on matching the numbering
// of the targets. A null or empty list is left alone.
void ClearAll(FlagList* flags)
{
    for (int32_t i = 0; flags != nullptr && i < flags->get_Count(); ++i)
        flags->set_Item(i, false);
}
} // namespace

// ---- SlideMenu ----

void SlideMenu::Ctor()
{
    curve = RovedEngine::AnimationCurve::Linear(0, 0, 1, 1);
    duration = kDefaultDuration;
    sideDistance = kDefaultSideDistance;
    items = New<GameObjectList>();
    sideItems = New<GameObjectList>();
    open = New<FlagList>();
    moving = New<FlagList>();
}

void SlideMenu::Start()
{
    menuWidth = menuItem->GetComponent<RovedEngine::RectTransform>()->get_rect().width;
    // menuItem goes last into items, so it slides with them and its flags sit at index count - 1.
    // The flag lists are sized from items below, so this Add has to come first.
    items->Add(menuItem);
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        open->Add(false);
        moving->Add(false);
    }
    // With a web view there is one extra slot and sideItems get none, which matches the early
    // return in Toggle. With 3 items (menuItem included) the web view uses slot 3; without a web
    // view, 2 side items use slots 3 and 4.
    const int32_t extra = webView != nullptr ? 1 : sideItems->get_Count();
    for (int32_t i = 0; i < extra; ++i)
    {
        open->Add(false);
        moving->Add(false);
    }
}

void SlideMenu::Toggle()
{
    const int32_t n = items->get_Count();
    for (int32_t i = 0; i < n; ++i)
        if (!moving->get_Item(i))
            StartCoroutine(MoveItem(i));
    if (webView != nullptr)
    {
        if (!moving->get_Item(n))
            StartCoroutine(MoveWebView());
        return;
    }
    for (int32_t j = 0; j < sideItems->get_Count(); ++j)
        if (!moving->get_Item(n + j))
            StartCoroutine(MoveSideItem(j));
}

void SlideMenu::OnDisable()
{
    ClearAll(moving);
}

Coroutine SlideMenu::MoveItem(int32_t index)
{
    return MoveObject(items->get_Item(index), index, menuWidth);
}

Coroutine SlideMenu::MoveSideItem(int32_t index)
{
    return MoveObject(sideItems->get_Item(index), items->get_Count() + index, sideDistance);
}

Coroutine SlideMenu::MoveObject(RovedEngine::GameObject* target, int32_t flag, float distance)
{
    moving->set_Item(flag, true);
    // The flip comes before the offset is computed, so open already tells the state being moved
    // to: true gives +distance, false gives -distance.
    open->set_Item(flag, !open->get_Item(flag));
    const Vector3 offset{open->get_Item(flag) ? distance : -distance, 0, 0};
    RovedEngine::Transform* transform = RectTransformOf(target);
    const float t0 = RovedEngine::Time::get_time();
    const Vector3 p0 = transform->get_localPosition();
    for (;;)
    {
        const float elapsed = RovedEngine::Time::get_time() - t0;
        // Tested before the division, so a duration of 0 skips the loop and goes straight to the
        // end position. With duration 0.3 and elapsed 0.15, a linear curve gives 0.5, and half of
        // the offset is added to p0.
        if (elapsed >= duration)
            break;
        transform->set_localPosition(Along(p0, offset, curve->Evaluate(elapsed / duration)));
        co_yield nullptr;
    }
    // The end is set from p0 and not from the last step, so neither the frame rate nor the curve's
    // last value shifts the resting place.
    transform->set_localPosition(p0 + offset);
    moving->set_Item(flag, false);
}

Coroutine SlideMenu::MoveWebView()
{
    const int32_t n = items->get_Count();
    moving->set_Item(n, true);
    open->set_Item(n, !open->get_Item(n));
    // Scales the menu's width from layout units to the screen: a width of 500 on a 1500-pixel-wide
    // screen gives 500 * 1500 / 750 = 1000.
    const float distance = menuWidth * float(RovedEngine::Screen::get_width()) / kLayoutScreenWidth;
    const float d = open->get_Item(n) ? distance : -distance;
    // A menu with webView set needs webViewScreen as well; the top margin is read from it once per
    // move.
    if (webViewScreen == nullptr)
        RaiseNullReference();
    const int32_t top = webViewScreen->get_TopMargin();
    const float t0 = RovedEngine::Time::get_time();
    const float m0 = webViewOffset;
    char line[128];
    std::snprintf(line, sizeof line, "web view offset %g, menu width %g", double(webViewOffset), double(menuWidth));
    Log(line);
    for (;;)
    {
        const float elapsed = RovedEngine::Time::get_time() - t0;
        if (elapsed >= duration)
            break;
        const int32_t x = int32_t(m0 + d * curve->Evaluate(elapsed / duration));
        webView->SetMargins(x, top, -x, 0);
        co_yield nullptr;
    }
    const int32_t x = int32_t(m0 + d);
    webView->SetMargins(x, top, -x, 0);
    moving->set_Item(n, false);
    // The unrounded value is kept, so the fractions cut by the casts do not add up over repeated
    // toggles: 333.7 is sent as 333, but the way back still starts at 333.7.
    webViewOffset = m0 + d;
    Log("web view slid to (" + std::to_string(x) + ", " + std::to_string(top) + ", " + std::to_string(-x) + ", 0)");
}

void SlideMenu::Describe(ClassBuilder<SlideMenu>& c)
{
    using Self = SlideMenu;
    c.Name(kAppNamespace, "SlideMenu")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(curve)
        .RI2VAR_FIELD(duration)
        .RI2VAR_FIELD(sideDistance)
        .RI2VAR_FIELD(menuItem)
        .RI2VAR_FIELD(items)
        .RI2VAR_FIELD(sideItems)
        .RI2VAR_FIELD(webView)
        .RI2VAR_FIELD(webViewScreen)
        .RI2VAR_FIELD(open, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(moving, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(menuWidth, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(webViewOffset, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Toggle)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(MoveItem, kMethodPrivate)
        .RI2VAR_METHOD(MoveSideItem, kMethodPrivate)
        .RI2VAR_METHOD(MoveWebView, kMethodPrivate);
}

// ---- SlideUpPanel ----

void SlideUpPanel::Ctor()
{
    curve = RovedEngine::AnimationCurve::Linear(0, 0, 1, 1);
    duration = kDefaultDuration;
}

void SlideUpPanel::Start()
{
    auto* rect = get_gameObject()->GetComponent<RovedEngine::RectTransform>().Get();
    panelHeight = rect->get_rect().height;
    RovedEngine::GameObject* anchor = RovedEngine::GameObject::Find(Str(PanelAnchorName));
    if (anchor == nullptr)
        RaiseNullReference();
    const Vector3 at = anchor->get_transform()->get_position();
    const int32_t screenHeight = RovedEngine::Screen::get_height();
    const bool special = Utf8(RovedEngine::SceneManagement::SceneManager::GetActiveScene().get_name()) ==
                             SpecialSceneName &&
                         Utf8(get_gameObject()->get_name()) == SpecialPanelName;
    // The half is a whole division: on a 1335-pixel-high screen the special panel rests 667 below
    // the anchor with x at 0, while another panel rests 1335 below it and takes the anchor's x.
    // Both the scene and the panel name have to match for the first case.
    if (special)
        get_transform()->set_position(Vector3{0, at.y - float(screenHeight / 2), 0});
    else
        get_transform()->set_position(Vector3{at.x, at.y - float(screenHeight), 0});
}

void SlideUpPanel::Toggle()
{
    if (!isMoving)
        StartCoroutine(Slide());
}

void SlideUpPanel::OnDisable()
{
    isMoving = false;
}

Coroutine SlideUpPanel::Slide()
{
    isMoving = true;
    isOpen = !isOpen;
    Log("slide panel (0, 0, 0)");
    const Vector3 offset{0, isOpen ? panelHeight : -panelHeight, 0};
    RovedEngine::Transform* transform = get_transform();
    const float t0 = RovedEngine::Time::get_time();
    const Vector3 p0 = transform->get_localPosition();
    for (;;)
    {
        const float elapsed = RovedEngine::Time::get_time() - t0;
        if (elapsed >= duration)
            break;
        transform->set_localPosition(Along(p0, offset, curve->Evaluate(elapsed / duration)));
        co_yield nullptr;
    }
    transform->set_localPosition(p0 + offset);
    isMoving = false;
}

void SlideUpPanel::Describe(ClassBuilder<SlideUpPanel>& c)
{
    using Self = SlideUpPanel;
    c.Name(kAppNamespace, "SlideUpPanel")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(curve)
        .RI2VAR_FIELD(duration)
        .RI2VAR_FIELD(isOpen, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isMoving, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(panelHeight, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Toggle)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(Slide, kMethodPrivate);
}
} // namespace App
