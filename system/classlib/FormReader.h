// Reading a form description into its root component: creating the components, storing their properties, binding events.
#pragma once

#include <string_view>

#include "system/classlib/Classes.h"

namespace classlib {

// Reads the description that resources/CLASS.dfm holds, as read_component_text does; raises
// EResNotFound "Resource CLASS not found" when the program has none.
void read_component_resource(TComponent* root, std::string_view class_name);

// The same, in the shape of TForm's reader hook: false when the program holds no description of
// that class, so that a form made only in code needs none.
bool read_form_resource(TComponent* root, std::string_view class_name);

// Makes read_form_resource the reader that forms use when they are made; register_standard_classes
// does it, so a program that registers its classes has its forms read.
void install_form_reader();

// Reads a description (text form) into root, an instance of the registered class class_name (TForm
// reads once the form is built), or its base class while that base's constructor runs:
// - the root takes the description's name and stored properties;
// - each nested object becomes a component of its class, owned by root, in stored order: it is
//   named, the form class's field of that name is set, it joins the object it is read inside (a
//   control takes it as Parent), and then its properties are written through their writers in
//   stored order; an event property is bound to the form class's method of that name;
// - references to components are resolved once everything is read;
// - Loaded runs on the root and then on each component in the order of creation.
// The root and every component carry csLoading from the start until their Loaded.
// A damaged or unknown description raises EReadError "FILE(LINE): what is wrong"; the components
// made by this read are freed again and the fields set to them cleared. Errors that a writer
// raises (EOutOfResources from a timer) reach the caller as they are, with the same clean-up.
void read_component_text(TComponent* root, std::string_view class_name, std::string_view text,
                         std::string_view file_name);

}  // namespace classlib
