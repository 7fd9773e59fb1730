#pragma once

// Bringing the managed runtime up and down, and the build's registration lists:
// the internal calls the engine implements and the managed assemblies compiled in.

// The runtime's root domain.
constexpr const char kScriptingRootDomainName[] = "RI2VAR Root Domain";

// Registers every internal call, hands the arguments and directories to the
// runtime and initialises it (loading the class library and every assembly of the
// build). Called once by the launch step before any engine initialisation; never
// fails. A second call changes nothing.
bool StartScriptingRuntime(const char* configDirectory, const char* dataDirectory, int argc, const char* const* argv);
// Removes the log pipeline's managed stack-trace hook, then shuts the runtime down.
void StopScriptingRuntime();
bool IsScriptingRuntimeRunning();

// Registers the bridge's own internal-call groups, then every group the modules
// added (ScriptingRegistration.cpp).
void RegisterAllInternalCalls();
// Modules above the scripting layer add the registration of their internal calls
// here during static initialisation; RegisterAllInternalCalls runs them last, in
// an order that depends on the link. A call registered twice keeps the later
// implementation, so each call belongs to one group alone.
void AddModuleInternalCalls(void (*registration)());
// The engine's managed assembly; the shell registers the app's own.
void RegisterAllManagedAssemblies();

// Registration functions of the scripting bridge's own internal-call groups.
void RegisterTextAssetInternalCalls();
void RegisterGameObjectCreationInternalCalls();
void RegisterMonoBehaviourInternalCalls();
