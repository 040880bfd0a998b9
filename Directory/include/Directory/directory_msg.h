#pragma once
// Message ids of the directory: its notifications to the GUI and the
// general ids it handles (from shared/msgids.h and the base library).
#include "qyx/timer.h"
#include "shared/msgids.h"

// Notifications of the directory to the GUI.
constexpr unsigned int DIRECTORY_MSG_LOCAL_CHANGED = 0x6B8;       // 1720
constexpr unsigned int DIRECTORY_MSG_SHORTCUT_RELOADED = 0x6B9;   // 1721
constexpr unsigned int DIRECTORY_MSG_REMOTE_RELOADED = 0x71D;     // 1821
constexpr unsigned int DIRECTORY_MSG_BROADSOFT_RELOADED = 0x781;  // 1921
// Messages the directory handles.
constexpr unsigned int DIRECTORY_MSG_CONFIG_CHANGED = msgids::kConfigChanged;
constexpr unsigned int DIRECTORY_MSG_THREAD_TIMER = TM_THREAD_TIMER;
