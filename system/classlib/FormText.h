// The text form of a form description, parsed into a tree of objects and their stored properties.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/win16/WinTypes.h"

namespace classlib {

// One stored value as the text writes it; which property kind accepts it is the reader's business.
struct FormValue {
    enum class Kind : Byte { integer, identifier, string, set, binary };
    Kind kind = Kind::integer;
    int line = 0;
    std::int64_t number = 0;         // integer: signed decimal, or a $hex bit pattern of 32 bits
    std::string text;                // identifier (qualified names joined with '.'), or the string
    std::vector<std::string> names;  // set elements, as written
    std::vector<Byte> bytes;         // binary data
};

struct FormProperty {
    std::string name;  // as written, sub-properties dotted: "Font.Height"
    int line = 0;
    FormValue value;
};

struct FormObject {
    std::string name;  // empty for an unnamed object
    std::string class_name;
    int line = 0;
    std::vector<FormProperty> properties;  // in stored order
    std::vector<FormObject> children;      // in creation order
};

// Deeper nesting than any form needs is taken for damage, and keeps the parser's recursion bounded.
constexpr int max_form_depth = 32;
// A name or value word longer than this is damage, not a Pascal identifier.
constexpr std::size_t max_identifier_length = 255;

// Raises EReadError "FILE(LINE): what is wrong" for anything that is not one well-formed object.
FormObject parse_form_text(std::string_view text, std::string_view file_name);

// The library's error for a description: EReadError "FILE(LINE): what".
[[noreturn]] void raise_read_error(std::string_view file_name, int line, std::string_view what);

// Pascal's identifiers, class and component names compare without regard to case.
bool same_name(std::string_view a, std::string_view b);

}  // namespace classlib
