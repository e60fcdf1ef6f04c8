// Process entry of the exported game.
#include "platform/runtime/Log.h"

int main(int /*argc*/, char** /*argv*/)
{
    QLOG("Marrowdune starting");
    return 0;
}
