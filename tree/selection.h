#pragma once
// The selection front ends: drive menu, directory tree, file list; and the
// choosers inside a container.
#include <cstdio>
#include <memory>

#include "container/records.h"
#include "tree/file_list.h"
#include "tree/selection_list.h"

// Modes: 0 one directory, 1 one file, n > 1 up to n files, -1 any number.
constexpr int kSelDirectory = 0;
constexpr int kSelOneFile = 1;
constexpr int kSelAnyFiles = -1;

// Drive menu at (row, col) (help: its help topic, null "driveinfo"), then
// the drive's tree, then (in file modes) the directory's file list. path
// (260 bytes): its first character picks the drive highlighted first; on
// success it holds the chosen directory's path. The list title and prompt
// show during the file stage, the tree title and prompt during the tree
// stage. result (may be null) receives the Sel_List, releasing the one it
// held. suffix (null, or like ".CLF") restricts the files listed. 1 when
// files (file modes) or a directory (mode 0) were chosen, else 0.
int CFS_SelectFiles(int row, int col, const char* help, char* path, const char* list_title,
                    const char* list_prompt, const char* tree_title, const char* tree_prompt,
                    int mode, Sel_List** result, const char* suffix);
// The same without the drive menu: starts in the tree of the drive of path
// (of the current directory when path is null) and runs the tree stage once.
int CFS_SelectOnDrive(char* path, const char* list_title, const char* list_prompt,
                      const char* tree_title, const char* tree_prompt, int mode, Sel_List** result,
                      const char* suffix);

// Inside an opened container: lets the user choose a directory of its tree;
// path receives its container path. True when one was chosen.
bool CFS_SelectContainerDir(const char* title, const char* prompt, char* path,
                            const CFS_Container* container);
// Lets the user choose a stored file: its directory in the tree, then the
// file in the directory's list. path receives the container path, a
// backslash and the file name. The decoded record, with the container's
// stream at the file's content; null when nothing was chosen.
std::unique_ptr<CFS_File_Entry> CFS_SelectContainerFile(const char* tree_title,
                                                        const char* tree_prompt,
                                                        const char* list_title,
                                                        const char* list_prompt, char* path,
                                                        const CFS_Container* container);
