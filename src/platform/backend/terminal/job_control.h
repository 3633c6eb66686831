#pragma once
// Ctrl-Z in a full-screen terminal program: the terminal is handed back and the process
// stops as the shell's job control expects; it goes on when the shell continues it.
namespace tw {

// Stops the process with SIGTSTP (its default action, whatever handler was set) and
// returns once it is continued. Nothing happens where job control does not stop it
// (an orphaned process group).
void stop_for_shell();

}  // namespace tw
