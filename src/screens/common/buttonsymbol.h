#pragma once

// Moved to src/widgets, the floor under the shell; this forwarding header
// goes once every include names the new path.
#include "widgets/buttonsymbol.h"
