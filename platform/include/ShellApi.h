/// \file
/// Files dropped on a window: WM_DROPFILES (Messages.h) carries an HDROP in
/// its wParam, valid while the message is handled; lParam is 0. One message
/// arrives for each file dropped.
#pragma once

#include <string>

#include "Messages.h"

struct HDROP__;
/// The drop a WM_DROPFILES message carries (opaque).
using HDROP = HDROP__*;

/// The number of files in the drop.
/// \param hDrop the message's wParam, as an HDROP
/// \return how many paths DragQueryFile gives
UINT DragQueryFileCount(HDROP hDrop);
/// A path of the drop.
/// \param hDrop the message's wParam, as an HDROP
/// \param iFile which file, from 0
/// \return the path of file iFile (UTF-8); empty past the last
std::string DragQueryFile(HDROP hDrop, UINT iFile);
