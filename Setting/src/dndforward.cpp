// The DND and call-forward pages over the status library's services.
#include "Setting/dndforward.h"

#include "Setting/setting_frame.h"
#include "Sorvel/dnd.h"

namespace NS_SETTING {

bool CDndController::GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const {
  // The namespace prefix selects the free function; without it the call would find this member and
  // recurse without end. The list and action go through unchecked.
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CDndController::GetTitleByClickAction(const std::string& action) const {
  return NS_SETTING::GetTitleByClickAction(action);
}

// Nothing is copied unless the service exists, so on false the caller's codes are as they were.
bool CDndController::GetDndData(DndData* data) const {
  if (data == nullptr) return false;
  NS_CU::CDND* dnd = NS_CU::CDND::GetInstance();
  if (dnd == nullptr) return false;
  data->m_strOnCode = dnd->GetOnCode();
  data->m_strOffCode = dnd->GetOffCode();
  return true;
}

void CDndController::SetDndData(const DndData& data) {
  NS_CU::CDND* dnd = NS_CU::CDND::GetInstance();
  // Without the service the codes are dropped silently; the caller gets no result to check.
  if (dnd == nullptr) return;
  dnd->SetOnCode(data.m_strOnCode);
  dnd->SetOffCode(data.m_strOffCode);
}

bool CCallForwardController::GetPageMenuListByClickAction(MenuItemListData* list,
                                                          const std::string& action) const {
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CCallForwardController::GetTitleByClickAction(const std::string& action) const {
  return NS_SETTING::GetTitleByClickAction(action);
}

bool CCallForwardController::GetForwardDataByType(ForwardData* data, ForwardType type) const {
  if (data == nullptr) return false;
  NS_CU::CForward* forward = NS_CU::CForward::GetInstance();
  if (forward == nullptr) return false;
  data->m_bOn = forward->IsTypeOn(type);
  data->m_strTarget = forward->GetForwardTargetByType(type);
  data->m_strOnCode = forward->GetForwardOnCodeByType(type);
  data->m_strOffCode = forward->GetForwardOffCodeByType(type);
  // The delay belongs to the no-answer type alone. For other types the field is left alone, so a
  // struct reused across types still holds the earlier delay.
  if (type == FORWARD_TYPE_NO_ANSWER) data->m_nDelayTime = forward->GetNoAnswerForwardDelayTime();
  return true;
}

void CCallForwardController::SetForwardDataByType(ForwardType type, const ForwardData& data) {
  NS_CU::CForward* forward = NS_CU::CForward::GetInstance();
  if (forward == nullptr) return;
  // The service takes the data first and the type second, the reverse of this method's own order.
  forward->SetForwardDataByType(data, type);
}

}  // namespace NS_SETTING
