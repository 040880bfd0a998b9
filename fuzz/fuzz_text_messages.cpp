// libFuzzer harness: the text-message store file and a received message.
// The input is written as the store (text_message_list.xml) and loaded;
// then the same bytes arrive as a received message whose text length is
// taken from the first two bytes (often past the data). After each step:
// every group holds at most 50 messages of a valid status, newest first,
// and the unread total is the number of unread inbox messages. The store is
// then saved and loaded again: the same groups, statuses and times.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "Setting/setting_api.h"
#include "Setting/textmessage.h"
#include "fuzz_common.h"
#include "qyx/msgqueue.h"

namespace {

using Shape = std::vector<std::tuple<int, int, int>>;  // group, status, time

Shape Check(const NS_SETTING::CTextMessageModel& model) {
  Shape shape;
  int unread = 0;
  int all = 0;
  for (int group = 1; group <= 4; ++group) {
    const int n = model.CountGroup(group);
    FUZZ_CHECK(n <= NS_SETTING::kTextMsgGroupMax);
    all += n;
    for (int i = 0; i < n; ++i) {
      const NS_SETTING::CTextMessageModel::ItemData* item = model.FindItem(group, i);
      FUZZ_CHECK(item != nullptr);
      FUZZ_CHECK(item->m_nSType == 1 || item->m_nSType == 2);
      if (i > 0) FUZZ_CHECK(model.FindItem(group, i - 1)->m_nTime >= item->m_nTime);
      if (group == 1 && item->m_nSType == 1) ++unread;
      shape.emplace_back(group, item->m_nSType, item->m_nTime);
    }
  }
  FUZZ_CHECK(all == model.CountAll());
  FUZZ_CHECK(model.GetTotalUnRead() == unread);
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile(NS_SETTING::TextMessageFilePath(), data, size);
  NS_SETTING::CTextMessageController::ReleaseInstance();
  NS_SETTING::CTextMessageController* controller = NS_SETTING::CTextMessageController::GetInstance();
  FUZZ_CHECK(controller != nullptr && controller->Model() != nullptr);
  Check(*controller->Model());

  const long length = size >= 2 ? (static_cast<long>(data[0]) << 8 | data[1]) : static_cast<long>(size);
  QYX_MsgQueueHelper::msgObject msg(0xA0010, 0, length, static_cast<int>(size), data);
  const int stored = NS_SETTING::CTextMessageController::OnMessage(msg);
  FUZZ_CHECK(stored == (length > 0 ? 1 : 0));
  NS_SETTING::TextMsgSimpListData page;
  FUZZ_CHECK(controller->GetMessageList(&page, "OpenSubPage(text_message_inbox)"));
  FUZZ_CHECK(page.m_nTotalCount == controller->Model()->CountGroup(1));
  const Shape saved = Check(*controller->Model());

  FUZZ_CHECK(!controller->Model()->IsDirty() || controller->Model()->SaveNow());
  NS_SETTING::CTextMessageController::ReleaseInstance();
  controller = NS_SETTING::CTextMessageController::GetInstance();
  FUZZ_CHECK(Check(*controller->Model()) == saved);
  NS_SETTING::CTextMessageController::ReleaseInstance();
  return 0;
}
