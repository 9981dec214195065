// Publishes the meter and the animated image to the form reader.
#pragma once

// Registers TW95Meter and TAnimImage with their published properties in declaration order, and
// the names of StyleType and DirectionSet. Idempotent.
void register_controls();
