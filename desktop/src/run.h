// The desktop application: sets up the shell, opens the window and runs until it closes.
#pragma once

namespace pawnforge::desktop {

// Blocks until the last window closes. Start-up failures end the process with status 101.
void run();

}  // namespace pawnforge::desktop
