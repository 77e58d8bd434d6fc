#pragma once

class QIcon;
class QImage;

namespace tbeam {

// The program's icon at size x size pixels, on a transparent ground.
QImage programIconImage(int size);

// The icon with images at the usual sizes (16 and 32 among them), for the window and
// the application.
QIcon programIcon();

}  // namespace tbeam
