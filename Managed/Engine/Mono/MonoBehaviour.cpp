/*
 * Registers the script base class and its methods with the managed runtime, and forwards print to
 * the debug log. The other methods are inline wrappers in the header.
 */
#include "Managed/Engine/Mono/MonoBehaviour.h"

#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace RovedEngine
{
void MonoBehaviour::print(System::Object* message)
{
    Debug::Log(message);
}

void MonoBehaviour::Describe(ClassBuilder<MonoBehaviour>& c)
{
    using Self = MonoBehaviour;
    using String = System::String;
    using System::Collections::IEnumerator;
    // Overloaded names are registered once per signature, so a new overload needs its own entry
    // here. The helpers the public overloads forward to, such as Internal_CancelInvokeAll, are
    // marked private to match the C++ class, whereas StartCoroutine_Auto and StartCoroutineByName
    // are registered without that flag.
    c.Name("RovedEngine", "MonoBehaviour")
        .Parent<Behaviour>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(print)
        .RI2VAR_METHOD(Invoke)
        .RI2VAR_METHOD(InvokeRepeating)
        .RI2VAR_OVERLOAD(CancelInvoke, void())
        .RI2VAR_OVERLOAD(CancelInvoke, void(String*))
        .RI2VAR_OVERLOAD(IsInvoking, bool())
        .RI2VAR_OVERLOAD(IsInvoking, bool(String*))
        .RI2VAR_METHOD(Internal_CancelInvokeAll, kMethodPrivate)
        .RI2VAR_METHOD(Internal_IsInvokingAll, kMethodPrivate)
        .RI2VAR_OVERLOAD(StartCoroutine, Coroutine * (IEnumerator*))
        .RI2VAR_OVERLOAD(StartCoroutine, Coroutine * (String*, System::Object*))
        .RI2VAR_OVERLOAD(StartCoroutine, Coroutine * (String*))
        .RI2VAR_METHOD(StartCoroutineByName)
        .RI2VAR_METHOD(StartCoroutine_Auto)
        .RI2VAR_OVERLOAD(StopCoroutine, void(String*))
        .RI2VAR_OVERLOAD(StopCoroutine, void(IEnumerator*))
        .RI2VAR_OVERLOAD(StopCoroutine, void(Coroutine*))
        .RI2VAR_METHOD(StopCoroutineViaEnumerator_Auto, kMethodPrivate)
        .RI2VAR_METHOD(StopCoroutine_Auto, kMethodPrivate)
        .RI2VAR_METHOD(StopAllCoroutines)
        .RI2VAR_METHOD(get_useGUILayout)
        .RI2VAR_METHOD(set_useGUILayout);
}
} // namespace RovedEngine
