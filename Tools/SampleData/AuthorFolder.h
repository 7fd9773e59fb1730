#pragma once

// An author's novel folder read into what the novel's bundle is written from: the
// sheets (TSV or CSV, the columns of the scenario author's reference), the
// pictures under Texture/ (PNG or JPEG), the sounds under Sound/ (Ogg Vorbis,
// MP3 or WAV), the Marot2D models under Marot2D/ and the manifest novel.txt
// (title, start label, screen size). Every fault an author can mend is collected,
// each with its file, row and column, so that one run shows them all.

#include "Tools/SampleData/SampleBundle.h"

#include <string>
#include <vector>

struct AuthorError
{
    std::string file; // relative to the author's folder
    int row = 0;      // 1 is the header; 0 when the fault is the whole file's
    int column = 0;   // 1-based; 0 when the fault is the whole row's
    std::string message;
    // A warning: the player copes (the bundle is still written), but the author
    // may not have meant it.
    bool warning = false;
};

// "file:row:column: message", as compilers print them ("warning: " before a
// warning's message).
std::string AuthorErrorText(const AuthorError& error);
// The errors that are faults, not warnings.
size_t AuthorFaultCount(const std::vector<AuthorError>& errors);

// False (with the errors) when the folder cannot make a playable novel; errors
// may hold warnings either way.
bool ReadAuthorFolder(const std::string& folder, NovelSource& novel, std::vector<AuthorError>& errors);
// The manifest alone (novel.txt: title, start label, screen size).
bool ReadAuthorManifest(const std::string& folder, NovelSource& novel, std::vector<AuthorError>& errors);
// A fingerprint of every file the folder holds (paths and bytes): a changed
// file, an added or a removed one changes it.
std::string AuthorFolderFingerprint(const std::string& folder);
