// The four global hook procedures, exported by their plain names (quillvane.def). Windows only.
#pragma once

#include <windows.h>

extern "C" {
LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WndProcRET(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WndProcPreview(int code, WPARAM wParam, LPARAM lParam);
}
