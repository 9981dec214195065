// Hands TForm the reader of form descriptions; kept apart because Forms.h and Streams.h both declare EResNotFound.
#include "system/classlib/FormReader.h"
#include "system/classlib/Forms.h"

void classlib::install_form_reader() { set_form_reader(&read_form_resource); }
