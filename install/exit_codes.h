#pragma once

// Exit status of the installer: a normal end, Esc on a form and a failed
// AUTOEXEC.BAT edit all end with 0; a failed unpacking with 1.
constexpr int kInstExitDone = 0;
constexpr int kInstExitUnpackFailed = 1;
