#pragma once
// Scaling policies of the world view. The program keeps the world at its own scale whatever the window size,
// so Builder::scaleMode holds None from start to end; the render surface also knows ExpandView.

namespace app {

enum class ScaleMode { None, Zoom, Letterbox, Stretch, ExpandView };

} // namespace app
