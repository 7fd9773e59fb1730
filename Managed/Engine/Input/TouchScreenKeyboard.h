/*
 * Declares the keyboard handle, the options it is opened with and the engine calls behind both.
 * The accessors forward straight to TouchScreenKeyboardCalls and keep no managed copy of text or
 * state, so a read reflects what the engine answers at that moment. Instance calls pass this as
 * their first argument; set_hideInput and get_visible are static and pass no handle, so they are
 * not tied to one keyboard object.
 */
#pragma once

// RovedEngine.TouchScreenKeyboard: the managed handle of the platform's on-screen
// keyboard. A handle is created open; its text and states follow the platform
// keyboard until Destroy (explicit or by the finalizer), after which the text
// reads "" and every state false.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Mono/HandleHolder.h"

#include <cstdint>

namespace RovedEngine
{
// The numbers reach the engine unchanged through keyboardType, so renumbering an entry changes
// which keyboard is requested.
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};
void Describe(ri2var::ClassBuilder<TouchScreenKeyboardType>& c);

// The options the engine opens the keyboard with; each flag is 1 or 0.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    // Carries a TouchScreenKeyboardType as its number. The engine gets this struct by pointer, so
    // the order and the 32-bit width of the five fields are a layout shared with it.
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;

    static void Describe(ri2var::ClassBuilder<TouchScreenKeyboard_InternalConstructorHelperArguments>& c);
};

// Declared ahead because the call signatures below name the pointer type, while the struct's
// inline methods in turn need those calls.
struct TouchScreenKeyboard;
namespace TouchScreenKeyboardCalls
{
using ri2var::InternalCall;
using System::String;
using Arguments = TouchScreenKeyboard_InternalConstructorHelperArguments;
// The text spells the managed signature and the template argument the C++ one; they have to change
// together. The & after the argument struct corresponds to Arguments*, and the instance appears
// only on the C++ side, as the first parameter.
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
                              "RovedEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,"
                              "System.String)",
                              void(TouchScreenKeyboard*, Arguments*, String*, String*)>
    InternalConstructorHelper;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::Destroy()", void(TouchScreenKeyboard*)> Destroy;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::get_text()", String*(TouchScreenKeyboard*)> get_text;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::set_text(System.String)",
                              void(TouchScreenKeyboard*, String*)>
    set_text;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", void(bool)>
    set_hideInput;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::get_active()", bool(TouchScreenKeyboard*)> get_active;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::set_active(System.Boolean)",
                              void(TouchScreenKeyboard*, bool)>
    set_active;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::get_done()", bool(TouchScreenKeyboard*)> get_done;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::get_wasCanceled()", bool(TouchScreenKeyboard*)>
    get_wasCanceled;
inline constexpr InternalCall<"RovedEngine.TouchScreenKeyboard::get_visible()", bool()> get_visible;
} // namespace TouchScreenKeyboardCalls

struct TouchScreenKeyboard : System::Object
{
    // No method here reads or assigns this pointer; they pass the whole object to the engine
    // instead.
    void* nativeKeyboard;

    void Ctor(System::String* text, TouchScreenKeyboardType type, bool autocorrection, bool multiline, bool secure,
              bool alert, System::String* placeholder);
    void Finalize();
    // The finalizer takes this same route, so a handle that a script has destroyed explicitly may
    // come through here a second time.
    void Destroy() { TouchScreenKeyboardCalls::Destroy(this); }

    // The full form. The two shorter ones turn alert off, and the shortest also turns secure off.
    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType type, bool autocorrection,
                                     bool multiline, bool secure, bool alert, System::String* placeholder);
    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType type, bool autocorrection,
                                     bool multiline, bool secure);
    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType type, bool autocorrection,
                                     bool multiline);
    static bool get_isSupported();

    // Every read is an engine call, so a caller that needs the text several times does better to
    // keep it in a local.
    System::String* get_text() { return TouchScreenKeyboardCalls::get_text(this); }
    void set_text(System::String* value) { TouchScreenKeyboardCalls::set_text(this, value); }
    static void set_hideInput(bool value) { TouchScreenKeyboardCalls::set_hideInput(value); }
    bool get_active() { return TouchScreenKeyboardCalls::get_active(this); }
    void set_active(bool value) { TouchScreenKeyboardCalls::set_active(this, value); }
    bool get_done() { return TouchScreenKeyboardCalls::get_done(this); }
    bool get_wasCanceled() { return TouchScreenKeyboardCalls::get_wasCanceled(this); }
    static bool get_visible() { return TouchScreenKeyboardCalls::get_visible(); }

    static void Describe(ri2var::ClassBuilder<TouchScreenKeyboard>& c);
};
} // namespace RovedEngine
