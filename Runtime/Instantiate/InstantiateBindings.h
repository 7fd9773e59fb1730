#pragma once

// Registers the internal calls of Object.Instantiate.
void RegisterInstantiateInternalCalls();
