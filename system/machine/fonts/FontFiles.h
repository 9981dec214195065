// Where the faces of each family live on this machine, found through fontconfig.
#pragma once

#include <string>

namespace machine::fonts {

struct FaceFile {
    std::string family;  // the family the file belongs to: the one asked for, or its stand-in
    std::string path;
    int index = 0;
};

// The file of one style of a family. A family that is not installed is drawn with Liberation
// Sans, else DejaVu Sans (said once on standard error); the program ends with a message when
// neither is there.
const FaceFile& face_for(const std::string& family, bool bold, bool italic);

// True when fontconfig has this family itself, regular and bold, and no substitute for it.
bool family_installed(const std::string& family);

}  // namespace machine::fonts
