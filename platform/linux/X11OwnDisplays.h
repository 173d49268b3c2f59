#pragma once
// Xlib's default error handlers end the process. The backends' own X connections must
// not: an error on one of them (a window that closed between two requests) is ignored,
// and a broken connection is left to the exit handler its owner sets with
// XSetIOErrorExitHandler. Errors of any other connection go to the handlers that were
// there before. One pair of handlers serves the whole process, installed on first use.
#include <X11/Xlib.h>

namespace kestrune::platform {

// Takes the errors of this connection from Xlib's default handlers.
void ownX11Display(Display* dpy);
// Gives them back (the connection is closed or being closed).
void releaseX11Display(Display* dpy);

}  // namespace kestrune::platform
