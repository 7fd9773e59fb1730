#pragma once

#include "External/UIKit/HeadlessBackend.h"

#include <cstdint>
#include <string>
#include <vector>

// The host's own options, written with two dashes so that they never match an
// engine switch (those are "-name"): which bundle to run, the headless backend's
// settings, and the shell's measurements.
struct HostOptions
{
    bool help = false;
    // The folder holding the "Data" folder; empty: the executable's folder.
    std::string bundlePath;
    bool timings = false;
    // Where --frame-heap writes each steady frame's heap blocks (it measures as
    // --timings does); empty: not written.
    std::string frameHeapPath;
    // --timings-from: the last frame before the steady ones; 0: the default.
    uint64_t timingsFrom = 0;
    // An SDL2 window instead of the headless backend.
    bool window = false;
    HeadlessConfiguration headless;
    // The PNG file the presented frames listed are written to (default: the
    // run's last, before the quit of --frames or of the input).
    std::string screenshotPath;
    std::vector<uint64_t> screenshotFrames;
    // --screenshot-factor: 2 or more writes a supersampled image that many times larger.
    int32_t screenshotFactor = 1;
    // Where the whole log goes; empty: beside the bundle's "Data" folder.
    std::string logFilePath;
    // The terminal shows the whole log too.
    bool verbose = false;
    // Realtime GI solved on the main thread, one bounce a frame (--gi-synchronous).
    bool giSynchronous = false;
    // Where a headless run keeps the mixed audio (a float WAV); empty: not kept.
    std::string audioOutPath;
    // Metal over the recording stand-in in place of OpenGL ES, and where its
    // call log goes (empty: not written).
    bool metalStandIn = false;
    std::string metalLogPath;
    // The folder standing for the device's own file system (--device-root);
    // empty: the default one beside the player (DefaultDeviceRootFolder).
    std::string deviceRoot;
    // The app's documents folder (--documents), where the saves and the settings
    // live; empty: the bundle's own below the user's data folder, or a fresh one
    // for a headless run that reads its input from a file.
    std::string documentsPath;
    // An --input-file was given.
    bool inputFile = false;
    // The device's kind (--idiom phone|pad).
    bool pad = false;
    // The wall-clock time scripts see at start (--now), in ticks of 100 ns since
    // 0001-01-01; 0 when not given (the system's clock).
    int64_t nowTicks = 0;
};

// False with the reason in error when an option or its value is wrong.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);
// The usage text that --help prints.
std::string HostOptionsHelp(const char* programName);
