#pragma once

#include <QString>

#include <functional>

namespace orv {

// True when an OpenGL context can be created and made current on this machine.
bool openGlWorks();

// Chooses Qt Quick's renderer before the first window: OpenGL when a context works, else the
// software renderer, with one log line. A renderer named in QT_QUICK_BACKEND (also an empty value,
// which is Qt's OpenGL) is kept and nothing is tried. Returns "software" or "opengl".
QString chooseSceneGraph(const std::function<bool()> &openGlProbe = openGlWorks);

} // namespace orv
