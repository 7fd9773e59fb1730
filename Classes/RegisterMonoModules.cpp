// The app's managed assemblies compiled into the player. Nothing beyond the
// engine's own assemblies yet.
void RegisterMonoModules() {}
