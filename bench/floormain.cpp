// tarnel-floor DIR...: the floor walk of tarnel-bench as a process without
// Qt, to tell the bench's own start-up from its walk.

#include "floorwalker.h"

#include <string>
#include <vector>

int main(int argc, char **argv)
{
    return tarnel::bench::runFloor(std::vector<std::string>(argv + 1, argv + argc));
}
