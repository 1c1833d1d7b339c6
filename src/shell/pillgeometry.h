#pragma once

// Moved to the UI kit (kits/ui/capsulegeometry.h); this forwarding header
// goes once every include names the new path.
#include "widgets/viewpieces.h"
