#pragma once
// Names stored in container entries: DOS 8.3 names, in code page 437 bytes.

// 1 to 12 characters from '!' to '~' or from 80h to FFh (letters such as
// 90h, É, which DOS took in names), none of "*,/:;<>?\ and the quote, at
// most one dot, not first, with at most 8 characters before it and 3 after
// it; without a dot at most 8 characters.
bool CFS_Entry_Name_Valid(const char* name);
// NUL, CON, PRN, AUX, LPT1-LPT9, COM1-COM4, with or without an extension:
// names of devices, never of files to restore.
bool CFS_Entry_Name_Reserved(const char* name);
