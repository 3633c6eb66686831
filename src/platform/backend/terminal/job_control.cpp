/*
 * Sets SIGTSTP to its default action and unblocks it before raising it, then restores mask and
 * handler in reverse order once the process runs again.
 */
#include "platform/backend/terminal/job_control.h"

#include <signal.h>
#include <unistd.h>

namespace tw {

void stop_for_shell() {
    struct sigaction plain {
    }, before{};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTSTP, &plain, &before);
    sigset_t tstp, old;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    // While blocked, the signal would only stay pending and kill would return without a stop.
    sigprocmask(SIG_UNBLOCK, &tstp, &old);
    ::kill(::getpid(), SIGTSTP);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &before, nullptr);
}

}  // namespace tw
