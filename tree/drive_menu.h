#pragma once
// The drive menu: the first stage of a selection.

// Pops up one item per drive at screen (row, col) over the drive-menu frame,
// highlighting the drive whose letter is `highlight` first; help names the
// help topic (null: "driveinfo"). A chosen drive is prepared (scanned, tree
// window built) and returned; null after Esc.
struct DT_Drive;
DT_Drive* CFS_DriveMenu(int row, int col, const char* help, char highlight);
