#pragma once

// Registers NetworkManager and MasterServerInterface.
void RegisterRuntimeNetworkingClasses();
