// The first receiver of a process starts the workers, and only once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskAction/taskaction_thread.h"
#include "probe.h"
#include "taskaction_worker.h"

namespace {

TEST(FirstReceiver, CreatesExactlyTheSevenNamedWorkers) {
  const std::vector<std::string> names = {"ThreadPostLDAP", "ThreadLocalContactSearch",
                                          "RandThread_1",   "RandThread_2",
                                          "RandThread_3",   "RandThread_4",
                                          "RandThread_5"};
  QYX_MsgQueueHelper::chProcessLocal* registry = uCSystemShareHelpergetGlobalObject();
  // None of the names may be registered yet, so this test needs a process in which no receiver has
  // been built before it.
  for (const std::string& n : names) EXPECT_EQ(nullptr, registry->GetLocalThreadByName(n.c_str()));

  probe::Receiver first;
  const auto& list = NS_TA::CTaskActionThreadManager::GetInstance()->GetThreadList();
  ASSERT_EQ(names.size(), list.size());
  // The comparison goes by index, so the order of creation counts as well as the names. The
  // registry must return the very same thread object as the manager's list.
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i], list[i]->GetThreadNameString());
    EXPECT_TRUE(list[i]->IsRunning());
    EXPECT_TRUE(list[i]->IsIdle());
    EXPECT_EQ(list[i], registry->GetLocalThreadByName(names[i].c_str()));
  }
  EXPECT_EQ(nullptr, registry->GetLocalThreadByName("RandThread_6"));

  probe::Receiver second;
  // The list still holds seven entries; a second start would have added to it.
  EXPECT_EQ(names.size(), NS_TA::CTaskActionThreadManager::GetInstance()->GetThreadList().size());
}

TEST(FirstReceiver, ProvisionalThreadName) {
  EXPECT_EQ("", NS_TA::CTaskActionThread::GenerateThreadName(2));
  std::string n = NS_TA::CTaskActionThread::GenerateThreadName(1);
  const std::string suffix = "_gethostbyname";
  // This guard must come first: with a shorter name the unsigned subtraction below would wrap
  // around, and n[0] needs at least one character before the suffix.
  ASSERT_GT(n.size(), suffix.size());
  EXPECT_EQ(suffix, n.substr(n.size() - suffix.size()));
  EXPECT_NE(std::string::npos, std::string("0123456789").find(n[0]));
}

}  // namespace
