#pragma once
#include <string>

#include "forms/form.h"
#include "platform/term/pc_key.h"

// The installer's forms, message line and waits.

constexpr int kMsgRow = 23, kMsgCol = 8, kMsgWidth = 64;
constexpr int kSourceSize = 2;  // "A:"
constexpr int kTargetSize = 34;

extern Form_MsgLine* Msg_Line;
extern Form* Main_Form;
extern Form* Autoexec_Form;
extern Form* Restart_Form;

// Creates the message line and the three forms over these buffers (source
// kSourceSize + 1, target kTargetSize + 1, answer 2 bytes).
void Inst_BuildForms(char* source, char* target, char* answer);
// One-row pop-up at row 24, centred, one column wider than the text; waits
// for a key and takes the pop-up away. The key (Esc after a break).
PcKey Inst_Press_Key(const std::string& text);
// Until the clock has moved on by this many seconds or a key comes (taken):
// that key, or none (0, 0).
PcKey Inst_Pause(int seconds);
// Esc, which a break turns every key into.
bool Inst_Is_Esc(PcKey key);
// Forms and message line released, the screen blank again.
void Inst_Cleanup();
