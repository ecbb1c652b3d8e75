// SPDX-License-Identifier: MIT
/* The least a run of tavlen.exe can cost, as a yardstick for the whole
 * program on Windows: open tavlen.in, read it, create tavlen.out, write one
 * short line, close; the same calls, with the same access and sharing, that
 * tavlen.exe makes. Plain C and Win32 calls only, so the process does no
 * more than the loader and the C runtime's start make any program do. */
#include <windows.h>

int main(void) {
  char buffer[128];
  DWORD got = 0;
  DWORD put = 0;
  HANDLE in = CreateFileA("tavlen.in", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (in == INVALID_HANDLE_VALUE) return 1;
  const BOOL read = ReadFile(in, buffer, sizeof buffer, &got, NULL);
  if (!CloseHandle(in) || !read) return 1;
  HANDLE out = CreateFileA("tavlen.out", GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
  if (out == INVALID_HANDLE_VALUE) return 1;
  const BOOL wrote = WriteFile(out, "0\r\n", 3, &put, NULL);
  return CloseHandle(out) && wrote && put == 3 ? 0 : 1;
}
