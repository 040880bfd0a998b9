#pragma once
// The status and call-features library's module interface: start and end,
// the two message handlers it registers, the hosted-service synchronisation
// and the password check. The other Sorvel_* functions are declared with
// their classes and included here.
//
// GUI thread only.
#include <string>

#include "Sorvel/callforward.h"
#include "Sorvel/charmap.h"
#include "Sorvel/dnd.h"
#include "Sorvel/featuresync.h"
#include "Sorvel/mediafile.h"
#include "Sorvel/pathhider.h"
#include "Sorvel/rerror.h"
#include "Sorvel/sorvel_msg.h"
#include "Sorvel/statusmanager.h"
#include "Sorvel/syncserver.h"
#include "Sorvel/theme.h"

// Creates the feature-sync manager, the status manager, DND, call forward
// and the contact-image list (in that order), then registers
// ProcessConfigChangeMSG for 0x10007 and ProcessAccountMSG for 0x849. A
// second call before Sorvel_Final does nothing.
void Sorvel_Init();
// Unregisters both handlers, then releases the feature-sync manager, the
// contact-image list, call forward, DND and the status manager.
void Sorvel_Final();

// Declared in Sorvel/syncserver.h:
//   bool Sorvel_SyncToServer(int syncType);   1 DND, 2..4 forward types
// Does nothing.
void Sorvel_ForbidServerDndFwd();

// True when /config/data/htpasswd confirms the user with this password.
// Neither argument is traced.
bool Sorvel_IsPasswordMatched(const std::string& user, const std::string& password);

// 0x10007: hands the message to call forward, DND, the feature-sync
// manager, the ring list and the wallpaper list. Always 0.
int ProcessConfigChangeMSG(QYX_MsgQueueHelper::msgObject& msg);
// 0x849 (wParam account id, lParam previous line state): 1 when the account
// is missing or special, or it is usable and was not registered before
// (call forward and DND are made sure to exist); 0 otherwise.
int ProcessAccountMSG(QYX_MsgQueueHelper::msgObject& msg);
