#pragma once

#include <string>

// The life-cycle fixture scene (scripts of Tests/ScriptPlayer/LifeCycleScripts.h)
// written as a bundle the script player runs:
//
//   Clock                       Clock (execution order -100)
//   Life                        Life
//   Disabled                    Life, disabled
//   Thrower                     ThrowingAwake
//   Receivers                   FirstReceiver, SecondReceiver
//   Root / Child / Grandchild   Destroyer / Watcher / Watcher
//   Waiter                      Waiter
//
// The engine's classes must be registered. False with the reason in error when a
// file cannot be written.
bool WriteLifeCycleBundle(const std::string& bundleFolder, std::string& error);

// The movie fixture scene: Clock and Movie (MovieStarter), with the sample movie
// in Data/Raw.
bool WriteMovieBundle(const std::string& bundleFolder, std::string& error);
