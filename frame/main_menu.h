#pragma once
#include "ui/menu_layer.h"

// The menu tree of cofferlok: the main bar and its pull-downs.
extern MU_Menu Main_Menu;

// Puts the menu tree back as built (tests run the program several times).
void MainMenu_Reset();
