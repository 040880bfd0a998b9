/*
 * Starts and stops the status library and routes its messages. Sorvel_Init creates managers and
 * registers two handlers, one passing configuration changes on to the managers and one checking
 * account status changes; Sorvel_Final takes the handlers out and releases those managers. Sync
 * requests go to a replaceable sink or, without one, to the feature sync manager. Password checks
 * stand apart and use none of this state.
 */
#include <memory>

#include "Account/account.h"
#include "Account/accountmanager.h"
#include "Sorvel/sorvel.h"
#include "Sorvel/syncserver.h"
#include "passwd/filepassword.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"

namespace {

const unsigned int kMsgConfigChanged = msgids::kConfigChanged;
const unsigned int kMsgAccountStatus = ACCOUNT_STATUS_CHANGED;  // 0x849
const char kPasswordFolder[] = "/config/data/";
const char kPasswordFile[] = "htpasswd";

bool g_bInitialised = false;

}  // namespace

void Sorvel_Init() {
  if (g_bInitialised) {
    qyxTrace(2, "Sorvel: already initialised");
    return;
  }
  g_bInitialised = true;
  // The managers are created before the handlers are registered, so a message finds them ready.
  NS_CU::CFeatureSyncManager::GetInstance();
  NS_CU::CStatusManager::GetInstance();
  NS_CU::CDND::GetInstance();
  NS_CU::CForward::GetInstance();
  NS_CU::CContactImageManager::GetInstance();
  QyxMsgHandler_RegisterMsgHandle(kMsgConfigChanged, kMsgConfigChanged, ProcessConfigChangeMSG);
  QyxMsgHandler_RegisterMsgHandle(kMsgAccountStatus, kMsgAccountStatus, ProcessAccountMSG);
}

void Sorvel_Final() {
  if (g_bInitialised) {
    // Handlers are taken out before the managers are released, since a late message would create
    // them again through GetInstance.
    QyxMsgHandler_UnregisterMsgHandle(kMsgConfigChanged, kMsgConfigChanged, ProcessConfigChangeMSG);
    QyxMsgHandler_UnregisterMsgHandle(kMsgAccountStatus, kMsgAccountStatus, ProcessAccountMSG);
    g_bInitialised = false;
  }
  // The releases run even without an earlier Sorvel_Init, as a GetInstance call elsewhere may have
  // created a manager.
  NS_CU::CFeatureSyncManager::ReleaseInstance();
  NS_CU::CContactImageManager::ReleaseInstance();
  NS_CU::CForward::ReleaseInstance();
  NS_CU::CDND::ReleaseInstance();
  NS_CU::CStatusManager::ReleaseInstance();
}

bool Sorvel_SyncToServer(int syncType) {
  return NS_CU::CFeatureSyncManager::GetInstance()->PostSyncMessageToServer(syncType);
}

namespace NS_CU {
namespace {
ISyncSink* g_pSyncSink = nullptr;
}
// The sink is borrowed, not owned: it must outlive its use here, and null brings back the default
// route.
void SetSyncSink(ISyncSink* sink) { g_pSyncSink = sink; }
bool SyncToServer(int syncType) {
  return g_pSyncSink ? g_pSyncSink->SyncToServer(syncType) : Sorvel_SyncToServer(syncType);
}
}  // namespace NS_CU

void Sorvel_ForbidServerDndFwd() {}

bool Sorvel_IsPasswordMatched(const std::string& user, const std::string& password) {
  std::string path = std::string(kPasswordFolder) + kPasswordFile;
  // The password file object is made anew for each check, so it is not shared between calls.
  std::unique_ptr<qyxpasswd::filePassword> file(new qyxpasswd::filePassword(path));
  bool matched = file->IsRightUserPassword(user, password) != 0;
  file.reset();
  return matched;
}

int ProcessConfigChangeMSG(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != kMsgConfigChanged) return 0;
  NS_CU::CForward::GetInstance()->OnConfigChange(msg);
  NS_CU::CDND::GetInstance()->OnConfigChange(msg);
  NS_CU::CFeatureSyncManager::GetInstance()->OnConfigChange(msg);
  NS_CU::CRingFileManager::GetInstance()->OnConfigChange(msg);
  NS_CU::CWallpaperManager::GetInstance()->OnConfigChange(msg);
  return 0;
}

int ProcessAccountMSG(QYX_MsgQueueHelper::msgObject& msg) {
  if (msg.message != kMsgAccountStatus) return 0;
  int id = static_cast<int>(msg.wParam);
  // lParam carries the old status; the new one is read from the account itself.
  int previous = static_cast<int>(msg.lParam);
  CAccount* account = CAccountManager::GetInstance().GetAccountByAccountId(id);
  if (!account || account->IsSpecialAccount()) {
    qyxTrace(2, "Forward config sync, but account(%d) is error!", id);
    return 1;
  }
  qyxTrace(2, "Handle Account(%d) Status(%d-->%d) Change forward sync", id, previous,
           static_cast<int>(account->GetAccountState()));
  if (!account->IsAccountUsable() || previous == 2 || previous == 5) return 0;
  NS_CU::CForward::GetInstance();
  NS_CU::CDND::GetInstance();
  return 1;
}
