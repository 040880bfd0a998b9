// The factory over the whole type table: every one of the 37 codes makes
// exactly the class its row names (by type identity), on the base its row
// names; the end row and codes outside the table make nothing.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "DssKey/dsskey_call_keys.h"
#include "DssKey/dsskey_dial_keys.h"
#include "DssKey/dsskey_dir_keys.h"
#include "DssKey/dsskey_line_keys.h"
#include "DssKey/dsskey_modules.h"
#include "DssKey/dsskey_remote_keys.h"
#include "DssKey/dsskey_types.h"
#include "DssKey/dsskey_url_keys.h"
#include "testkit/bus.h"

namespace {

// Ties a class name in text to the identity of that class. A table row gives its class as a
// string, which cannot be compared with typeid directly; std::type_index is used because it can be
// copied into an array and ordered in a set.
struct ClassOf {
  const char* name;
  std::type_index type;
};

// The text and the typeid come from one spelling, so they cannot drift apart, and a class that is
// renamed or removed stops the build here.
#define DSSKEY_CLASS(C) \
  { #C, std::type_index(typeid(C)) }

const ClassOf kClasses[] = {
    DSSKEY_CLASS(CDssKeyNA),          DSSKEY_CLASS(CDssKeyLine),        DSSKEY_CLASS(CDssKeySpeedDial),
    DSSKEY_CLASS(CDssKeyBLF),         DSSKEY_CLASS(CDssKeyBLFList),     DSSKEY_CLASS(CDssKeyVoiceMail),
    DSSKEY_CLASS(CDssKeyPickUp),      DSSKEY_CLASS(CDssKeyGroupPickUp), DSSKEY_CLASS(CDssKeyCallPark),
    DSSKEY_CLASS(CDssKeyIntercom),    DSSKEY_CLASS(CDssKeyCustom),      DSSKEY_CLASS(CDssKeyPrefix),
    DSSKEY_CLASS(CDssKeyLocalGroup),  DSSKEY_CLASS(CDssKeyXMLGroup),    DSSKEY_CLASS(CDssKeyXMLBrowser),
    DSSKEY_CLASS(CDssKeyLDAP),        DSSKEY_CLASS(CDssKeyBSGroup),     DSSKEY_CLASS(CDssKeyConf),
    DSSKEY_CLASS(CDssKeyForward),     DSSKEY_CLASS(CDssKeyTransfer),    DSSKEY_CLASS(CDssKeyHold),
    DSSKEY_CLASS(CDssKeyDND),         DSSKEY_CLASS(CDssKeyRedial),      DSSKEY_CLASS(CDssKeyCallReturn),
    DSSKEY_CLASS(CDssKeySMS),         DSSKEY_CLASS(CDssKeyRecord),      DSSKEY_CLASS(CDssKeyURLRecord),
    DSSKEY_CLASS(CDssKeyPaging),      DSSKEY_CLASS(CDssKeyGroupListen), DSSKEY_CLASS(CDssKeyPublicHold),
    DSSKEY_CLASS(CDssKeyPrivateHold), DSSKEY_CLASS(CDssKeyBLA),         DSSKEY_CLASS(CDssKeyACD),
    DSSKEY_CLASS(CDssKeyZero),        DSSKEY_CLASS(CDssKeyURL),         DSSKEY_CLASS(CDssKeyHotDesking),
    DSSKEY_CLASS(CDssKeyFavorites),
};

#undef DSSKEY_CLASS

// Compares the whole name and gives null for an unknown one, which the test reports together with
// the row's className.
const ClassOf* Find(const std::string& name) {
  for (const ClassOf& c : kClasses)
    if (name == c.name) return &c;
  return nullptr;
}

// The URL key is a task-action receiver, which wants the GUI thread.
class FactoryTest : public testkit::BusTest {};

TEST_F(FactoryTest, EveryCodeMakesTheClassItsRowNames) {
  // These two counts and the set size at the end work together: 37 rows that make 37 different
  // classes, each found in a list of 37, leave no class unused and none made twice.
  ASSERT_EQ(37, DssKey_TypeCount());
  ASSERT_EQ(37u, sizeof kClasses / sizeof kClasses[0]);
  CMemKeyModule module;
  std::set<std::type_index> made;
  const DssKeyTypeInfo* table = DssKey_TypeTable();
  for (int i = 0; i < DssKey_TypeCount(); ++i) {
    const DssKeyTypeInfo& row = table[i];
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.code));
    const ClassOf* expected = Find(row.className);
    ASSERT_NE(nullptr, expected) << row.className;
    ASSERT_TRUE(DssKey_HasCreator(row.code));
    // The caller owns what CreateDsskey returns. The pointer is local to the round, so each key is
    // destroyed before the next is made and before the module goes.
    std::unique_ptr<CDssKey> key(module.CreateDsskey(row.code));
    ASSERT_NE(nullptr, key);
    // Through a reference to a polymorphic class, typeid gives the class really made and not
    // CDssKey. The comparison is exact, so a class derived from the expected one would fail.
    const CDssKey& object = *key;
    EXPECT_EQ(expected->type, std::type_index(typeid(object)));
    EXPECT_EQ(row.code, key->GetDsskeyType());
    made.insert(std::type_index(typeid(object)));
    switch (row.base) {
      case DSSKEY_BASE_BIND_SESSION:
        EXPECT_NE(nullptr, dynamic_cast<CDssKeyBindSession*>(key.get()));
        break;
      case DSSKEY_BASE_BLF:
        EXPECT_NE(nullptr, dynamic_cast<CDssKeyBLFBase*>(key.get()));
        break;
      // Rows with another base value pass without a base check.
      default:
        break;
    }
  }
  EXPECT_EQ(37u, made.size());  // 37 different classes
  // The result is wrapped in a unique_ptr so that a key made by mistake is still freed when the
  // check fails.
  EXPECT_EQ(nullptr, std::unique_ptr<CDssKey>(module.CreateDsskey(DT_LAST)));
  for (int code : {-1, 26, 99, 101}) {
    EXPECT_EQ(nullptr, std::unique_ptr<CDssKey>(module.CreateDsskey(static_cast<DssKey_Type>(code)))) << code;
  }
}

}  // namespace
