#pragma once
// The two version pictures of the conversion tab: one for Zelto 7, one for Zelto 6
// and 8. Drawn at run time, so the program ships no image files.

#include <QPixmap>

namespace quilvarte::gui {

/// The picture of a Zelto major version (7, or 8 for versions 6 and 8).
QPixmap versionPicture(int version);

} // namespace quilvarte::gui
