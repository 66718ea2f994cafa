#pragma once
#include "tree/dir_tree.h"

// The notice shown while a drive is scanned ("Collecting Directory Info").
void Scan_Progress_Window(Scan_Info* info);
