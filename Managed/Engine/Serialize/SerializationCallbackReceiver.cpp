#include "Managed/Engine/Serialize/SerializationCallbackReceiver.h"

using namespace ri2var;

namespace RovedEngine
{
void ISerializationCallbackReceiver::OnBeforeSerialize()
{
    CallVirtual<&ISerializationCallbackReceiver::OnBeforeSerialize>(this);
}

void ISerializationCallbackReceiver::OnAfterDeserialize()
{
    CallVirtual<&ISerializationCallbackReceiver::OnAfterDeserialize>(this);
}

void ISerializationCallbackReceiver::Describe(ClassBuilder<ISerializationCallbackReceiver>& c)
{
    using Self = ISerializationCallbackReceiver;
    c.Name("RovedEngine", "ISerializationCallbackReceiver")
        .Interface()
        .RI2VAR_METHOD(OnBeforeSerialize)
        .RI2VAR_METHOD(OnAfterDeserialize);
}
} // namespace RovedEngine
