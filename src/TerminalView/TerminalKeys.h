// Turns a key press into the bytes a program in the terminal expects, as xterm sends them.
#pragma once

class QKeyEvent;
class TerminalEmulator;

// Sends the key through the emulator's encoder; false when the key sends nothing (a lone
// modifier, for instance).
bool sendKeyPress(TerminalEmulator& emulator, const QKeyEvent& event);
