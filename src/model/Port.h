#pragma once

#include <QtGlobal>

namespace vellora::model {

// A port (an alert, a chooser, a sheet) is handed to the object that uses it when the
// program is put together. One that is needed but was never handed in is a wiring
// mistake: stop at once rather than answer for the user.
template <typename T>
T &requirePort(T *port, const char *what)
{
    if (!port)
        qFatal("Vellora: the %s port was not installed", what);
    return *port;
}

} // namespace vellora::model
