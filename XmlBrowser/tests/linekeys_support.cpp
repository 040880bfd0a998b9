/*
 * Writes account settings and key files in the form the real managers read, then has those
 * managers load them, so settings must be in place before the accounts load and both files before
 * the key manager's Init.
 */
#include "linekeys_support.h"

#include <gtest/gtest.h>

#include <string>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_manager.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "testkit/temp_root.h"

namespace xbtest {

namespace {

// A failed assertion returns from the lambda alone, so the later settings are still written.
void WriteAccount(int id) {
  auto set = [&](const char* key, const std::string& value) {
    ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue(kolbrin_GetAccountConfigName(key, id), value)))
        << key;
  };
  set("AccountEnable", "1");
  set("AccountUserName", "u" + std::to_string(id));
  set("AccountSIPServerHost", "sip.test");
  set("AccountLabel", "L" + std::to_string(id));
}

std::string Item(int type, const std::string& attributes = "") {
  return "<item type=\"" + std::to_string(type) + "\"><itemdata " + attributes + "/></item>";
}

}  // namespace

void LoadFixtureKeys() {
  kolbrin_TestReset();
  WriteAccount(0);
  WriteAccount(1);
  CAccountManager::GetInstance().LoadAllLineAccount();
  // The line attribute counts from 1 and account ids from 0, so line="2" means account 1.
  testkit::WriteFile(kDssKeyLineKeyFile, "<dsskey>" + Item(15, "line=\"1\"") + Item(0) +
                                             Item(15, "line=\"2\"") + Item(0) + "</dsskey>");
  std::string memory = "<dsskey>";
  for (int i = 0; i < 18; ++i) memory += i == 3 ? Item(13, "value=\"500\"") : Item(0);
  testkit::WriteFile(kDssKeyMemKeyFile, memory + "</dsskey>");
  GetDsskeyManagerInstance()->Init();
}

}  // namespace xbtest
