// The text of every result code the kit answers.

#include "External/SoundSystem/SoundSystem.h"

namespace SoundSystem
{
namespace
{
// A text's position is its code: index 23 says the file was not found, and the number at the end
// of each line repeats the index for counting. A new code goes at the end together with its text,
// because a string slipped into the middle would shift the message of each later code by one. The
// bound is kErrLastCode + 1 since code 0, no error, takes a slot as well. The compiler refuses
// more strings than the bound, but accepts fewer and leaves the remaining slots null.
const char* const kErrorTexts[kErrLastCode + 1] = {
    "No errors.",                                                                          // 0
    "The command is not valid in the current state.",                                      // 1
    "The sound is already locked.",                                                        // 2
    "Too many sounds locked at once.",                                                     // 3
    "The compact disc drive could not be found.",                                          // 4
    "The compact disc drive could not be initialized.",                                    // 5
    "The compact disc has no tracks.",                                                     // 6
    "A required system service failed.",                                                   // 7
    "The channel was stolen by another sound.",                                            // 8
    "The channel is no longer valid.",                                                     // 9
    "No free channel was available to play the sound.",                                    // 10
    "The output device is already in use.",                                                // 11
    "A sound could not be added to the graph.",                                            // 12
    "A DSP unit connection failed.",                                                       // 13
    "A DSP unit format error occurred.",                                                   // 14
    "A DSP unit was not found.",                                                           // 15
    "A DSP unit is running while it should not.",                                          // 16
    "Too many DSP units are connected.",                                                   // 17
    "The file is already open.",                                                           // 18
    "The file could not be read: it is damaged or in an unexpected layout.",               // 19
    "The file could not be positioned.",                                                   // 20
    "The file is on a disk that was removed.",                                             // 21
    "The end of the file was reached while reading.",                                      // 22
    "The file was not found.",                                                             // 23
    "The file is not laid out the way its format expects.",                                // 24
    "The data is in a format no codec of this system reads.",                              // 25
    "The network connection failed.",                                                      // 26
    "Access to the network resource was refused.",                                         // 27
    "The network address could not be found.",                                            // 28
    "The network server returned an error.",                                               // 29
    "The network request timed out.",                                                      // 30
    "The network resource needs authentication.",                                          // 31
    "The network server has no room for the request.",                                    // 32
    "A file was read or positioned without a handle.",                                     // 33
    "The system must be initialised first.",                                               // 34
    "The system is already initialised.",                                                  // 35
    "An invalid object handle was used.",                                                  // 36
    "An invalid parameter was passed to this function.",                                   // 37
    "A position outside the sound was given.",                                             // 38
    "A speaker was given that the speaker mode has not.",                                  // 39
    "The sync point is not valid.",                                                        // 40
    "The vector is not normalised.",                                                       // 41
    "A listener index outside the listeners was given.",                                   // 42
    "Not enough memory or resources.",                                                     // 43
    "The operation needs a 2D sound.",                                                     // 44
    "The operation needs a 3D sound.",                                                     // 45
    "The operation needs the software mixer.",                                             // 46
    "The network stream has no more data.",                                                // 47
    "The file is not a sound this system opens.",                                          // 48
    "The sound data is not in the expected byte order.",                                   // 49
    "The name has characters this system does not read.",                                  // 50
    "The operation is only valid on a stream.",                                            // 51
    "The operation is only valid on a sample.",                                            // 52
    "The object was released while it was in use.",                                        // 53
    "The operation could not be performed because the data is not ready yet.",             // 54
    "The output device is already allocated.",                                             // 55
    "The output device could not be created.",                                             // 56
    "The output device is busy.",                                                          // 57
    "The output device does not support the requested format.",                            // 58
    "A call to the output device failed.",                                                 // 59
    "Error initializing output device.",                                                   // 60
    "The output device has no driver.",                                                    // 61
    "The output device stopped unexpectedly.",                                             // 62
    "The output device has too few channels for the speaker mode.",                        // 63
    "The plug-in could not be loaded.",                                                    // 64
    "A plug-in is missing a function it must have.",                                       // 65
    "The plug-in is not the version this system expects.",                                 // 66
    "The plug-in has run out of resources.",                                               // 67
    "The recording device failed.",                                                        // 68
    "The reverb instance is not valid.",                                                   // 69
    "The reverb channel properties are not valid.",                                        // 70
    "The reverb properties are out of range.",                                             // 71
    "The sound group is full.",                                                            // 72
    "The sound bank is damaged.",                                                          // 73
    "The sound is not a sub-sound container.",                                             // 74
    "The sub-sound is already in use.",                                                    // 75
    "The sound has no sub-sounds.",                                                        // 76
    "The sub-sound index is out of range.",                                                // 77
    "The tag was not found.",                                                              // 78
    "The system has not been initialised.",                                                // 79
    "A command issued was not supported by this object.  Possibly a plugin without certain callbacks specified.", // 80
    "A needed driver function is missing.",                                                // 81
    "The version of the data is not supported.",                                           // 82
    "An event failed.",                                                                    // 83
    "An event parameter was out of range.",                                                // 84
    "The event is in use.",                                                                // 85
    "The event project is not loaded.",                                                    // 86
    "The event was not found.",                                                            // 87
    "The event file is not supported.",                                                    // 88
    "The music data is damaged.",                                                          // 89
    "The music cue was not found.",                                                        // 90
    "The music system is not initialised.",                                                // 91
    "The music parameter was not found.",                                                  // 92
    "The music segment was not found.",                                                    // 93
    "A thread of the system could not be started.",                                        // 94
    "The system's internal state is inconsistent.",                                        // 95
};
} // namespace

// The answer points at a string literal, which lives as long as the program, so a caller may keep
// the pointer without copying and must not free it or write through it. The lookup reads constant
// data and changes nothing, so it needs no lock and no initialised system. Some texts are close in
// meaning, such as 34 and 79 about initialisation or 11 and 57 about a device in use, so code that
// reacts to a failure has to compare the codes and not the texts.
const char* ErrorString(Result result)
{
    // Both ends are tested before the table is indexed, because a value outside 0 to kErrLastCode
    // would read memory beside the array. The last code has a text of its own, hence the test with
    // > and not >=: with the list ending at 95, code 95 passes while 96 and -1 get the fallback. A
    // value out of range can arise when an integer is cast to Result or a unit's callback answers
    // with a number of its own, and the caller still gets a printable string then.
    if (result < 0 || result > kErrLastCode)
        return "Unknown error.";
    // The code is the index, so no search is needed: 54 yields the text about data that is not
    // ready yet. The pointer is non-null as long as the table has a string for each code up to
    // kErrLastCode, which is why raising that constant and adding the text belong in one change.
    return kErrorTexts[result];
}
} // namespace SoundSystem
