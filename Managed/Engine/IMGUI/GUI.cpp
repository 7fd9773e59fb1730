/*
 * Runs the managed side of an immediate-mode GUI pass. BeginGUI notes the owner, applies the
 * default skin and selects the layout state; the drawing functions then check that a pass is open
 * and hand their work to the engine; EndGUI computes the layout on Layout events and leaves the
 * pass. When GUI code throws, EndGUIFromException decides whether the exception was just an early
 * exit. Window contents run through CallWindowDelegate, with their own layout state and skin. The
 * active skin and the pass owner are static, so they describe one pass at a time.
 */
#include "Managed/Engine/IMGUI/GUI.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Managed/Engine/IMGUI/Event.h"
#include "Managed/Engine/IMGUI/GUILayout.h"

using namespace ri2var;

namespace RovedEngine
{
// Signals an early exit from a GUI pass; EndGUIFromException recognizes it by its exact class, so
// a derived exception would not count.
void GUIExitException::Describe(ClassBuilder<GUIExitException>& c)
{
    c.Name("RovedEngine", "GUIExitException")
        .Parent<System::Exception>()
        .Constructor<&GUIExitException::Ctor>();
}

// ---- GUITargetAttribute ----

namespace
{
// Searches from the class up through its bases, so the most derived method of the name wins.
// Parameters are not compared: among overloads in one class, the first listed is taken.
const Method* FindInstanceMethod(Class* klass, const std::string& name)
{
    for (Class* k = klass; k != nullptr; k = k->parent)
        for (const Method* method : k->methods)
            if (!method->IsStatic() && method->name == name)
                return method;
    return nullptr;
}

// The base method an override replaces (same virtual slot and name), or null.
const Method* OverriddenMethod(const Method& method)
{
    if (!method.isOverride || method.klass == nullptr)
        return nullptr;
    // Stops at the nearest match, which may itself be an override; calling again with the result
    // climbs one step further.
    for (Class* k = method.klass->parent; k != nullptr; k = k->parent)
        for (const Method* base : k->methods)
            if (base->IsVirtual() && base->slot == method.slot && base->name == method.name)
                return base;
    return nullptr;
}
} // namespace

int32_t GUITargetAttribute::GetGUITargetAttrValue(System::Type* type, System::String* methodName)
{
    Class* klass = type != nullptr ? ClassFromSystemType(type) : nullptr;
    const Method* method = klass != nullptr ? FindInstanceMethod(klass, StringToUTF8(methodName)) : nullptr;
    // The method's own attributes first, then those it inherits from the methods it overrides.
    for (const Method* m = method; m != nullptr; m = OverriddenMethod(*m))
        for (const CustomAttribute& attribute : m->attributes)
            if (attribute.klass == ClassOf<GUITargetAttribute>())
                return static_cast<GUITargetAttribute*>(CreateAttributeInstance(attribute))->displayMask;
    // Reached for a null type, an unknown method, or a method with no such attribute on it or on
    // those it overrides.
    return -1;
}

void GUITargetAttribute::Describe(ClassBuilder<GUITargetAttribute>& c)
{
    using Self = GUITargetAttribute;
    c.Name("RovedEngine", "GUITargetAttribute")
        .Parent<System::Attribute>()
        .RI2VAR_FIELD(displayMask, kFieldPrivate)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(int32_t, int32_t)>(&Self::Ctor)>()
        .RI2VAR_METHOD(GetGUITargetAttrValue, kMethodPrivate);
}

void SliderState::Describe(ClassBuilder<SliderState>& c)
{
    using Self = SliderState;
    c.Name("RovedEngine", "SliderState")
        .RI2VAR_FIELD(dragStartPos)
        .RI2VAR_FIELD(dragStartValue)
        .RI2VAR_FIELD(isDragging)
        .Constructor<&Self::Ctor>();
}

void GuiTextEditState::Describe(ClassBuilder<GuiTextEditState>& c)
{
    using Self = GuiTextEditState;
    c.Name("RovedEngine", "GuiTextEditState")
        .RI2VAR_FIELD(style)
        .RI2VAR_FIELD(scrollOffset)
        .RI2VAR_FIELD(content)
        .RI2VAR_FIELD(controlID)
        .Constructor<&Self::Ctor>();
}

// ---- GUIUtility ----

void GUIUtility::BeginGUI(int32_t mode, int32_t ownerId, int32_t layoutType)
{
    // The engine's GUI depth must already be above 0 when this runs, because SetSkin below throws
    // outside a pass. Its null argument selects the default skin.
    skinMode = mode;
    passOwnerId = ownerId;
    GUI::SetSkin(nullptr);
    if (layoutType != 0)
    {
        // The owner's layout state is selected before its pass begins. With layoutType 0 both
        // steps are skipped.
        GUILayoutUtility::SelectState(ownerId, false);
        GUILayoutUtility::BeginPass(ownerId);
    }
    // Cleared at the start, so that a true value later comes from this pass.
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // Both ways out call Internal_ExitGUI: if the layout throws, the pass is left first and the
    // exception then goes on to the caller.
    try
    {
        Event* current = Event::get_current();
        // Layout is computed on Layout events alone: type 1 uses PerformLayout, type 2 the
        // full-screen form, any other value neither.
        if (current != nullptr && current->get_type() == int32_t(EventType::Layout))
        {
            if (layoutType == 1)
                GUILayoutUtility::PerformLayout();
            else if (layoutType == 2)
                GUILayoutUtility::PerformFullScreenLayout();
        }
        // CallWindowDelegate selects a window's state and does not switch back, so the owner's
        // state is selected again here.
        GUILayoutUtility::SelectState(passOwnerId, false);
        GUIContent::ResetTemporaries();
    }
    catch (...)
    {
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(System::Exception* exception)
{
    System::Exception* e = exception;
    // An exception from a method called through reflection arrives wrapped, perhaps more than
    // once; the loop goes down to the innermost cause. A wrapper with nothing inside stays as it
    // is and is not matched below.
    while (e != nullptr && ObjectGetClass(e) == ClassOf<System::Reflection::TargetInvocationException>() &&
           e->get_InnerException() != nullptr)
        e = e->get_InnerException();
    if (e != nullptr && ObjectGetClass(e) == ClassOf<GUIExitException>())
    {
        Internal_ExitGUI();
        return true;
    }
    // False means that the exception was not handled and that Internal_ExitGUI has not been
    // called.
    return false;
}

void GUIUtility::CheckInsideGUIPass()
{
    if (Internal_GetGUIDepth() <= 0)
        Throw<System::ArgumentException>("You can only call GUI functions from inside OnGUI.");
}

Vector2 GUIUtility::GUIPointToScreen(Vector2 guiPoint)
{
    // The clip is undone first, then the offset added: an unclipped point (10,20) with offset
    // (100,50) gives (110,70).
    return Vector2::op_Addition(GUIClip::UnclipPoint(guiPoint), screenPointOffset);
}

void GUIUtility::Describe(ClassBuilder<GUIUtility>& c)
{
    using Self = GUIUtility;
    c.Name("RovedEngine", "GUIUtility")
        .RI2VAR_STATIC_FIELD(skinMode, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(passOwnerId, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(screenPointOffset, kFieldPrivate)
        .RI2VAR_METHOD(BeginGUI, kMethodPrivate)
        .RI2VAR_METHOD(EndGUI, kMethodPrivate)
        .RI2VAR_METHOD(EndGUIFromException, kMethodPrivate)
        .RI2VAR_METHOD(CheckInsideGUIPass)
        .RI2VAR_METHOD(DefaultSkin)
        .RI2VAR_METHOD(PixelsPerPoint)
        .RI2VAR_METHOD(HotControl)
        .RI2VAR_METHOD(get_keyboardControl)
        .RI2VAR_METHOD(get_systemCopyBuffer)
        .RI2VAR_METHOD(set_systemCopyBuffer)
        .RI2VAR_METHOD(GUIPointToScreen)
        .RI2VAR_METHOD(Internal_ExitGUI)
        .RI2VAR_METHOD(Internal_GetGUIDepth);
}

// ---- GUI ----

GUISkin* GUI::GetSkin()
{
    GUIUtility::CheckInsideGUIPass();
    return activeSkin;
}

// Checked form of ApplySkin, which itself can run outside a pass.
void GUI::SetSkin(GUISkin* skin)
{
    GUIUtility::CheckInsideGUIPass();
    ApplySkin(skin);
}

void GUI::ApplySkin(GUISkin* skin)
{
    // Tested through the object conversion instead of against nullptr, so a non-null reference
    // that converts to false also gets the default skin.
    if (!RovedEngine::Object::op_Implicit(skin))
        skin = GUIUtility::DefaultSkin();
    // The default may be null as well; DrawButton and Window then raise a null reference for want
    // of a style.
    activeSkin = skin;
    if (skin != nullptr)
        skin->Activate();
}

void GUI::DrawLabel(Rect position, System::String* text, GUIStyle* style)
{
    // The text travels in a temporary content, which EndGUI resets, so it should not be kept past
    // the pass.
    DrawLabel(position, GUIContent::TempText(text), style);
}

void GUI::DrawLabel(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckInsideGUIPass();
    // Raised as a managed exception before style->m_Ptr is read below.
    if (style == nullptr)
        RaiseNullReference();
    GUICalls::INTERNAL_CALL_DoLabel(&position, content, style->m_Ptr);
}

bool GUI::DrawButton(Rect position, System::String* text)
{
    GUIUtility::CheckInsideGUIPass();
    GUIContent* content = GUIContent::TempText(text);
    // Unlike a label, whose style the caller passes, a button takes its style from the active
    // skin.
    GUIStyle* style = activeSkin != nullptr ? activeSkin->get_button() : nullptr;
    if (style == nullptr)
        RaiseNullReference();
    return GUICalls::INTERNAL_CALL_DoButton(&position, content, style->m_Ptr);
}

void GUI::CallWindowDelegate(WindowCallback* function, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                             float height, GUIStyle* style)
{
    // The true flag marks a window's state; BeginGUI and EndGUI pass false for an owner's.
    GUILayoutUtility::SelectState(id, true);
    GUISkin* previous = GetSkin();
    Event* current = Event::get_current();
    if (current != nullptr && current->get_type() == int32_t(EventType::Layout))
    {
        if (forceRect != 0)
        {
            // A forced rectangle becomes two layout options, width and height, for the window's
            // group; otherwise the group gets none.
            auto* options = NewArray<GUILayoutConstraint*>(2);
            (*options)[0] = GUILayoutConstraint::Width(width);
            (*options)[1] = GUILayoutConstraint::Height(height);
            GUILayoutUtility::BeginWindowPass(id, style, options);
        }
        else
            GUILayoutUtility::BeginWindowPass(id, style, nullptr);
    }
    SetSkin(skin);
    function->Invoke(id);
    // Read again because the callback may have changed the current event or its type.
    current = Event::get_current();
    if (current != nullptr && current->get_type() == int32_t(EventType::Layout))
        GUILayoutUtility::PerformLayout();
    // Puts back the skin saved before the callback; a null one makes SetSkin choose the default.
    SetSkin(previous);
}

Rect GUI::Window(int32_t id, Rect clientRect, WindowCallback* func, System::String* text)
{
    GUIUtility::CheckInsideGUIPass();
    GUIStyle* style = activeSkin != nullptr ? activeSkin->get_window() : nullptr;
    if (style == nullptr)
        RaiseNullReference();
    Rect result{};
    // The delegate is handed to the engine, not called here. The engine writes the window's
    // rectangle into result.
    GUICalls::INTERNAL_CALL_DoWindow(id, &clientRect, func, GUIContent::TempText(text), style, activeSkin, true, &result);
    return result;
}

void GUI::DragWindow(Rect position)
{
    GUIUtility::CheckInsideGUIPass();
    GUICalls::INTERNAL_CALL_DragWindow(&position);
}

void GUI::FocusWindow(int32_t windowID)
{
    GUIUtility::CheckInsideGUIPass();
    GUICalls::FocusWindow(windowID);
}

void GUI::BringWindowToFront(int32_t windowID)
{
    GUIUtility::CheckInsideGUIPass();
    GUICalls::BringWindowToFront(windowID);
}

void GUI::WindowCallback::Describe(ClassBuilder<WindowCallback>& c)
{
    c.Name("RovedEngine", "WindowCallback")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&WindowCallback::Invoke>("Invoke");
}

void GUI::Describe(ClassBuilder<GUI>& c)
{
    using Self = GUI;
    // The two DrawLabel forms share a name, so they are registered by signature; Nested places
    // WindowCallback inside GUI.
    c.Name("RovedEngine", "GUI")
        .Nested<WindowCallback>()
        .RI2VAR_STATIC_FIELD(activeSkin, kFieldPrivate)
        .RI2VAR_METHOD(GetSkin)
        .RI2VAR_METHOD(SetSkin)
        .RI2VAR_METHOD(ApplySkin)
        .RI2VAR_OVERLOAD(DrawLabel, void(Rect, System::String*, GUIStyle*))
        .RI2VAR_OVERLOAD(DrawLabel, void(Rect, GUIContent*, GUIStyle*))
        .RI2VAR_METHOD(DrawButton)
        .RI2VAR_METHOD(set_changed)
        .RI2VAR_METHOD(CallWindowDelegate, kMethodPrivate)
        .RI2VAR_METHOD(Window)
        .RI2VAR_METHOD(DragWindow)
        .RI2VAR_METHOD(FocusWindow)
        .RI2VAR_METHOD(BringWindowToFront);
}

void GUIClip::Describe(ClassBuilder<GUIClip>& c)
{
    using Self = GUIClip;
    c.Name("RovedEngine", "GUIClip").RI2VAR_METHOD(Unclip_Vector2, kMethodPrivate).RI2VAR_METHOD(UnclipPoint);
}
} // namespace RovedEngine
