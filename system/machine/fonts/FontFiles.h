// Where the sans face of each style lives on this machine.
#pragma once

#include <string>

namespace machine::fonts {

struct FaceFile {
    std::string path;
    int index = 0;
};

// Every style is looked up at the first call; ends the program when no sans face is installed at all.
const FaceFile& face_for(bool bold, bool italic);

}  // namespace machine::fonts
