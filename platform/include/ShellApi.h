// Files dropped on a window: WM_DROPFILES (Messages.h) carries an HDROP in
// its wParam, valid while the message is handled; lParam is 0. One message
// arrives for each file dropped.
#pragma once

#include <string>

#include "Messages.h"

struct HDROP__;
using HDROP = HDROP__*;

// The number of files in the drop.
UINT DragQueryFileCount(HDROP hDrop);
// The path of file iFile of the drop (UTF-8); empty past the last.
std::string DragQueryFile(HDROP hDrop, UINT iFile);
