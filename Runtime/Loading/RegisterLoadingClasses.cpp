/*
 * Registers PreloadData by handing its class ID and RegisterClass function to the class registry.
 */
#include "Runtime/Loading/RegisterLoadingClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Loading/PreloadData.h"

void RegisterRuntimeLoadingClasses()
{
    RegisterClassCallback(PreloadData::kClassID, &PreloadData::RegisterClass, nullptr, nullptr, nullptr);
}
