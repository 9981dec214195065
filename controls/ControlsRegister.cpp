// The meter and the animated image published to the form reader; each class's list stands at the end of its own file.
#include "controls/ControlsRegister.h"

#include "controls/AnimImag.h"
#include "controls/W95Meter.h"

void register_controls() {
    register_w95meter();
    register_animimage();
}
