#pragma once
// The field stays empty without a ball picture, which looks like a fault unless something says
// why: one line on standard error with the file and the loader's reason. Both desktop programs
// (Linux and Windows) say it between loading the main window and showing it.

#include <cstdio>
#include <string>

#include "platform/blit/Gdi.h"

inline void reportBallPicture(const std::string& path) {
    const gdi::LoadFailure failure = gdi::lastLoadFailure();
    if (failure == gdi::LoadFailure::None) return;
    std::string line = "moravel: " + path + ": " + std::string(gdi::reasonText(failure)) +
                       "; the field stays empty";
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';  // one line, whatever the path
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
