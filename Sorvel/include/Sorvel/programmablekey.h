#pragma once
// Programmable-key manager: the function type of each of the 15 programmable
// keys, read once from configuration.
#include <string>

#include "qyx/singleton.h"

namespace NS_CU {

struct ProgrammableKey {
  int m_nType = -1;  // function type, -1 when not set
  int m_nValue = -1;
  std::string m_strValue;
  void Reset() {
    m_nType = -1;
    m_nValue = -1;
    m_strValue.clear();
  }
};

class CProgrammableKeyManager {
 public:
  enum { KEY_COUNT = 15 };

  static CProgrammableKeyManager* GetInstance();
  static void ReleaseInstance();

  // The cached function type of a key (0 to 14), -1 for any other number.
  int GetKeyType(int key) const;

  static CProgrammableKeyManager* m_pManager;
  friend class qyx::Singleton<CProgrammableKeyManager>;
  static constexpr auto kSingletonMirror = &m_pManager;

 private:
  CProgrammableKeyManager();
  ~CProgrammableKeyManager();
  CProgrammableKeyManager(const CProgrammableKeyManager&) = delete;
  CProgrammableKeyManager& operator=(const CProgrammableKeyManager&) = delete;

  void MyInit() { MyLoad(); }
  void MyLoad();

  ProgrammableKey* m_pKey[KEY_COUNT];
};

}  // namespace NS_CU
