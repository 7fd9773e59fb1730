// The translation unit that builds the precompiled standard headers every module
// reuses (cmake/RovedCompileTime.cmake); it has no code of its own.
