/*
 * Carries taps to whichever part of the story waits for one and writes what the story shows to the
 * log. Heights of lifted touches go into one queue in the UI manager. Each frame the manager
 * spends the oldest on a waiting page, but it leaves the queue alone while choices wait, so that
 * the selection view can take the tap by its height. That view hears of choices through two events
 * of the selection manager, which Start subscribes to, and answers through SelectByIndex. The same
 * band arithmetic serves the printed ranges and the lookup of a tap, so the two agree.
 */
#include "Game/ADV/Headless/AdvHeadlessViews.h"

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/UI/EventSystems/EventSystem.h"

#include <cmath>
#include <string>

using namespace ri2var;

namespace Zurad
{
namespace HeadlessDetail
{
using SelectionCallback = RovedEngine::EventCallbackN<AdvSelectionManager*>;

// Compared with a touch's phase, so that a touch counts when it lifts and not in the frames it is
// held.
constexpr int32_t kTouchEnded = 3;

void Print(const std::string& line)
{
    RovedEngine::Debug::Log(Str(line));
}
} // namespace HeadlessDetail

// ---- UI manager ----

void AdvHeadlessUiManager::Ctor()
{
    AdvUiManager::Ctor();
    _pendingTaps = New<System::Collections::Generic::List<float>>();
    _pixelsPerPoint = kDefaultPixelsPerPoint;
}

void AdvHeadlessUiManager::Update()
{
    // Touches are gathered before the page is served, so a tap that lifts in this frame can
    // already move the page on in the same frame.
    KeepLiftedTouches();
    GiveTapToPage();
    AdvUiManager::Update();
}

// With the default 2 pixels per point, a screen 750 pixels high gives 375 points.
float AdvHeadlessUiManager::get_ScreenHeight()
{
    return float(RovedEngine::Screen::get_height()) / _pixelsPerPoint;
}

void AdvHeadlessUiManager::KeepLiftedTouches()
{
    // With an event system the taps arrive through AddTap; reading the touches as well would queue
    // the same tap twice.
    if (RovedEngine::UI::EventSystem::get_current() != nullptr)
        return;
    for (int32_t i = 0; i < RovedEngine::Input::get_touchCount(); ++i)
    {
        RovedEngine::Touch touch = RovedEngine::Input::GetTouch(i);
        if (touch.get_phase() != HeadlessDetail::kTouchEnded)
            continue;
        // Touches count pixels up from the bottom; bands count points down from the top.
        _pendingTaps->Add(get_ScreenHeight() - touch.get_position().y / _pixelsPerPoint);
    }
}

// Spends at most one tap a frame, so several queued taps answer several waits one after the other.
void AdvHeadlessUiManager::GiveTapToPage()
{
    AdvEngine* engine = get_Engine();
    if (_pendingTaps->get_Count() == 0 || engine == nullptr)
        return;
    // While choices wait the tap must stay queued: the selection view still needs its height to
    // tell which choice was hit.
    auto selection = engine->get_SelectionManager();
    if (selection != nullptr && selection->get_IsWaitInput())
        return;
    auto page = engine->get_PageController();
    if (!page->get_IsWaitInputInPage() && !page->get_IsWaitInputPageEnd())
        return;
    // The height is read only to take the tap off the queue; a page moves on wherever it was
    // tapped. The count was checked above, so there is a tap to take.
    float y = 0;
    TryTakeTap(y);
    OnTapMessageArea();
}

// First in, first out. When the queue is empty, y keeps the value the caller gave it.
bool AdvHeadlessUiManager::TryTakeTap(float& y)
{
    if (_pendingTaps->get_Count() == 0)
        return false;
    y = _pendingTaps->get_Item(0);
    _pendingTaps->RemoveAt(0);
    return true;
}

void AdvHeadlessUiManager::Describe(ClassBuilder<AdvHeadlessUiManager>& c)
{
    using Self = AdvHeadlessUiManager;
    c.Name("Zurad", "AdvHeadlessUiManager")
        .Parent<AdvUiManager>()
        .RI2VAR_FIELD(_pendingTaps, kFieldPrivate)
        .RI2VAR_FIELD(_pixelsPerPoint, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(get_ScreenHeight)
        .RI2VAR_METHOD(AddTap);
}

// ---- Message window ----

void AdvHeadlessMessageWindow::OnTextChanged(AdvMessageWindow* window)
{
    // A text read back from a save was shown when it was saved; an empty one shows nothing.
    TextData* text = window->get_Text();
    if (text == nullptr || window->get_TextLength() < 0 || _manager == nullptr)
        return;
    std::string plain = Utf8(text->get_PlainText());
    if (plain.empty())
        return;
    auto page = _manager->get_Engine()->get_PageController();
    std::string speaker = Utf8(window->get_NameText());
    // A page 2 under the label Start reads "[Start 2] Anna: Hello", or "[Start 2] Hello" when
    // nobody is named.
    String* line = Str("[" + Utf8(page->get_ScenarioLabel()) + " " + std::to_string(page->get_CurrentPageNo()) + "] " +
                       (speaker.empty() ? "" : speaker + ": ") + plain);
    // The page shows its text again when it refreshes; the transcript has it once.
    if (TextEquals(line, _lastLine))
        return;
    // Just the latest line is remembered, so the same line can be printed again after a different
    // one or after OnReset. Label and page number belong to the comparison, so equal words on the
    // next page are still printed.
    _lastLine = line;
    RovedEngine::Debug::Log(line);
}

void AdvHeadlessMessageWindow::Describe(ClassBuilder<AdvHeadlessMessageWindow>& c)
{
    using Self = AdvHeadlessMessageWindow;
    c.Name("Zurad", "AdvHeadlessMessageWindow")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IAdvMessageWindow>()
        .RI2VAR_FIELD(_manager, kFieldPrivate)
        .RI2VAR_FIELD(_lastLine, kFieldPrivate)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(OnInit)
        .RI2VAR_METHOD(OnReset)
        .RI2VAR_METHOD(OnChangeCurrent)
        .RI2VAR_METHOD(OnChangeActive)
        .RI2VAR_METHOD(OnTextChanged);
}

// ---- Selection view ----

AdvEngine* AdvHeadlessSelectionView::get_Engine()
{
    // Looked up on first use and kept; while none is found, each call searches again.
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

// The result is null without an engine or when its UI manager is of another type, so callers have
// to check it.
AdvHeadlessUiManager* AdvHeadlessSelectionView::FindUi()
{
    AdvEngine* engine = get_Engine();
    return engine != nullptr ? ri2var::As<AdvHeadlessUiManager>(engine->get_UiManager()) : nullptr;
}

void AdvHeadlessSelectionView::Start()
{
    AdvEngine* engine = get_Engine();
    if (engine == nullptr)
    {
        RovedEngine::Debug::LogError(Str("The headless selection view finds no engine to show choices of."));
        return;
    }
    auto selection = engine->get_SelectionManager();
    selection->get_OnBeginWaitInput()->AddListener(
        MakeDelegate<HeadlessDetail::SelectionCallback, &AdvHeadlessSelectionView::OnBeginWaitInput>(this));
    selection->get_OnSelected()->AddListener(
        MakeDelegate<HeadlessDetail::SelectionCallback, &AdvHeadlessSelectionView::OnSelected>(this));
}

// With 3 choices on 376 points the bands end at 125, 250 and 376. The last one takes the screen
// height itself, so rounding down leaves no rows over at the bottom.
int32_t AdvHeadlessSelectionView::BandEnd(int32_t index, int32_t count, float screenHeight)
{
    if (index >= count - 1)
        return int32_t(std::floor(screenHeight));
    return int32_t(std::floor(float(index + 1) * screenHeight / float(count)));
}

// Bands end on whole rows but a tap's height may have a fraction, hence the + 1: with a band end
// of 125, a tap at 125.9 still hits the first choice and 126 the second. Heights above the screen
// fall to the first choice and those below it to the last. A count of 0 gives -1, which
// TakeTappedChoice refuses.
int32_t AdvHeadlessSelectionView::ChoiceAt(float y, int32_t count, float screenHeight)
{
    for (int32_t index = 0; index < count - 1; ++index)
        if (y < float(BandEnd(index, count, screenHeight) + 1))
            return index;
    return count - 1;
}

void AdvHeadlessSelectionView::OnBeginWaitInput(AdvSelectionManager* manager)
{
    AdvHeadlessUiManager* ui = FindUi();
    // Without the headless UI manager there is no point scale to apply, so the bands are printed
    // in pixels.
    const float height = ui != nullptr ? ui->get_ScreenHeight() : float(RovedEngine::Screen::get_height());
    auto limit = RovedEngine::Object::FindObjectOfType<AdvSelectionTimeLimit>();
    std::string line = "choices";
    if (RovedEngine::Object::op_Implicit(limit))
        line += " (" + AdvPresentation::FormatNumber(limit->get_LimitTime()) + " s)";
    line += ":";
    AdvSelectionList* choices = manager->get_Selections();
    const int32_t count = choices->get_Count();
    int32_t top = 0;
    for (int32_t index = 0; index < count; ++index)
    {
        const int32_t bottom = BandEnd(index, count, height);
        line += std::string(index > 0 ? " |" : "") + " " + std::to_string(index + 1) + " \"" +
                Utf8(choices->get_Item(index)->get_Text()) + "\" [y " + std::to_string(top) + "-" +
                std::to_string(bottom) + "]";
        // The next band starts one row further down, as in ChoiceAt: 0-125, then 126-250.
        top = bottom + 1;
    }
    HeadlessDetail::Print(line);
}

void AdvHeadlessSelectionView::Update()
{
    AdvEngine* engine = get_Engine();
    AdvHeadlessUiManager* ui = FindUi();
    if (engine == nullptr || ui == nullptr)
        return;
    auto selection = engine->get_SelectionManager();
    const int32_t count = selection->get_Selections()->get_Count();
    float y = 0;
    // TryTakeTap has to come last, because it removes the tap: asked earlier, it would swallow
    // taps meant for a page while no choice is waiting.
    if (!selection->get_IsWaitInput() || count == 0 || !ui->TryTakeTap(y))
        return;
    TakeTappedChoice(ChoiceAt(y, count, ui->get_ScreenHeight()));
}

// Repeats the checks made in Update because it can also be called on its own, with any index.
void AdvHeadlessSelectionView::TakeTappedChoice(int32_t index)
{
    AdvEngine* engine = get_Engine();
    if (engine == nullptr)
        return;
    auto selection = engine->get_SelectionManager();
    if (!selection->get_IsWaitInput() || index < 0 || index >= selection->get_Selections()->get_Count())
        return;
    // OnSelected reads this flag, so it is up just for the length of the call; a selection
    // reported at another time is printed as the time limit's.
    _isTakingTap = true;
    selection->SelectByIndex(index);
    _isTakingTap = false;
}

void AdvHeadlessSelectionView::OnSelected(AdvSelectionManager* manager)
{
    AdvSelection* chosen = manager->get_Selected();
    // IndexOf counts from 0 and the transcript from 1, matching the numbers printed by
    // OnBeginWaitInput.
    const int32_t number = manager->get_Selections()->IndexOf(chosen) + 1;
    HeadlessDetail::Print("chosen " + std::to_string(number) + (_isTakingTap ? " (tap)" : " (time limit)") + " -> *" +
                          Utf8(chosen->get_Label()));
}

void AdvHeadlessSelectionView::Describe(ClassBuilder<AdvHeadlessSelectionView>& c)
{
    using Self = AdvHeadlessSelectionView;
    c.Name("Zurad", "AdvHeadlessSelectionView")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_isTakingTap, kFieldPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginWaitInput)
        .RI2VAR_METHOD(OnSelected)
        .RI2VAR_METHOD(TakeTappedChoice);
}
} // namespace Zurad
