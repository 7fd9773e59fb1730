/*
 * Opens the platform keyboard for scripts and registers its types with the managed runtime. The
 * shorter Open overloads fill in fixed options and end in the seven-argument one, which creates
 * the object with Ctor's arguments. Ctor packs the options into one struct and hands it to the
 * engine together with both strings. Finalize leads back to the engine through Destroy.
 */
#include "Managed/Engine/Input/TouchScreenKeyboard.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"
#include "Managed/Engine/Player/Application.h"

using namespace ri2var;

namespace RovedEngine
{
void Describe(ClassBuilder<TouchScreenKeyboardType>& c)
{
    c.Name("RovedEngine", "TouchScreenKeyboardType");
}

void TouchScreenKeyboard_InternalConstructorHelperArguments::Describe(
    ClassBuilder<TouchScreenKeyboard_InternalConstructorHelperArguments>& c)
{
    using Self = TouchScreenKeyboard_InternalConstructorHelperArguments;
    c.Name("RovedEngine", "TouchScreenKeyboard_InternalConstructorHelperArguments")
        .RI2VAR_FIELD(keyboardType)
        .RI2VAR_FIELD(autocorrection)
        .RI2VAR_FIELD(multiline)
        .RI2VAR_FIELD(secure)
        .RI2VAR_FIELD(alert);
}

void TouchScreenKeyboard::Ctor(System::String* text, TouchScreenKeyboardType type, bool autocorrection, bool multiline,
                               bool secure, bool alert, System::String* placeholder)
{
    // The initialisers are positional and must follow the field order of the struct. The enum is
    // cast to uint32_t and the flags become exactly 1 or 0: EmailAddress with just multiline set
    // gives {7, 0, 1, 0, 0}.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments{
        uint32_t(type), autocorrection ? 1u : 0u, multiline ? 1u : 0u, secure ? 1u : 0u, alert ? 1u : 0u};
    // The engine receives the address of a local, which is valid only while this call runs.
    TouchScreenKeyboardCalls::InternalConstructorHelper(this, &arguments, text, placeholder);
}

void TouchScreenKeyboard::Finalize()
{
    // The release goes in as a callable, so the helper decides when Destroy runs within
    // finalization.
    FinalizeAfterRelease(this, [this] { Destroy(); });
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType type, bool autocorrection,
                                               bool multiline, bool secure, bool alert, System::String* placeholder)
{
    return New<TouchScreenKeyboard>(text, type, autocorrection, multiline, secure, alert, placeholder);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType type, bool autocorrection,
                                               bool multiline, bool secure)
{
    return Open(text, type, autocorrection, multiline, secure, false, StringNew(""));
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType type, bool autocorrection,
                                               bool multiline)
{
    // The two literals are secure and alert; they sit next to other bools, so a swapped order
    // would still compile.
    return Open(text, type, autocorrection, multiline, false, false, StringNew(""));
}

// The platforms with an on-screen keyboard.
bool TouchScreenKeyboard::get_isSupported()
{
    // The answer depends on the platform number alone, and the Open methods do not consult it. A
    // platform without a case here reports false.
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 21:
    case 23:
    case 26:
    case 30:
        return true;
    default:
        return false;
    }
}

void TouchScreenKeyboard::Describe(ClassBuilder<TouchScreenKeyboard>& c)
{
    using Self = TouchScreenKeyboard;
    using System::String;
    using Type = TouchScreenKeyboardType;
    // The parameter attributes belong to the overload registered just before them and count from
    // zero: 1 is type and 6 is placeholder.
    c.Name("RovedEngine", "TouchScreenKeyboard")
        .Sealed()
        .RI2VAR_FIELD(nativeKeyboard, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(Destroy)
        .RI2VAR_OVERLOAD(Open, Self * (String*, Type, bool, bool, bool, bool, String*))
        .ParameterAttribute<DefaultArgumentTextAttribute>(1, "TouchScreenKeyboardType.Default")
        .ParameterAttribute<DefaultArgumentTextAttribute>(6, "\"\"")
        .RI2VAR_OVERLOAD(Open, Self * (String*, Type, bool, bool, bool))
        .RI2VAR_OVERLOAD(Open, Self * (String*, Type, bool, bool))
        .RI2VAR_METHOD(get_isSupported)
        .RI2VAR_METHOD(get_text)
        .RI2VAR_METHOD(set_text)
        .RI2VAR_METHOD(set_hideInput)
        .RI2VAR_METHOD(get_active)
        .RI2VAR_METHOD(set_active)
        .RI2VAR_METHOD(get_done)
        .RI2VAR_METHOD(get_wasCanceled)
        .RI2VAR_METHOD(get_visible);
}
} // namespace RovedEngine
