// Exported functions of the zero-touch flow: each forwards to the
// process-wide controller.
#include "Olvane/zero_api.h"

#include "Olvane/zero_controller.h"

void zero_Enter() { GetZeroController()->Enter(); }

void zero_Exit() { GetZeroController()->Exit(); }

void zero_EnterNextStage(const std::string& page, const std::string& action) {
  GetZeroController()->EnterNextStage(page, action);
}

void zero_SetLanuchByZeroMain(bool byZeroMain) { GetZeroController()->SetLanuchByZeroMain(byZeroMain); }

// The exported signature takes the texts by value.
// NOLINTBEGIN(performance-unnecessary-value-param)
void zero_SetRedirectData(std::string user, std::string password) {
  GetZeroController()->SetRedirectData(user, password);
}
// NOLINTEND(performance-unnecessary-value-param)

int zero_ReceiveMSG(QYX_MsgQueueHelper::msgObject& msg) { return GetZeroController()->ProcessMsg(msg); }
