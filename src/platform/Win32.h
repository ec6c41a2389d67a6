#pragma once
// The Windows calls the engine is written against. On Windows they are the real
// API; elsewhere our own layer gives them the same observable meaning.

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsvc.h>
#include <winnetwk.h>
#include <lm.h>
#include <shellapi.h>
#else
#include "platform/linux/Win32Types.h"
#include "platform/linux/Win32Calls.h"
#endif
