#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"

ROVED_IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController, "RuntimeAnimatorController", true)

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;
