// Prints the browse helper the running program would start; browse_helper_path.sh
// copies it into a made-up install prefix to see which copy it picks.
#include <iostream>

#include "platform/linux/BrowseHelperPath.h"

int main()
{
    std::cout << tollmere::platform::browseHelperPath() << '\n';
    return 0;
}
