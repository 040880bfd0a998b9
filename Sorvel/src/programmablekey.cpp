/*
 * Owns one heap object per programmable key for the whole life of the singleton, and loads each
 * key's type from the configuration.
 */
#include "Sorvel/programmablekey.h"

#include <cstdio>

#include "kolbrin/kolbrin.h"

namespace NS_CU {

CProgrammableKeyManager* CProgrammableKeyManager::m_pManager = nullptr;

CProgrammableKeyManager* CProgrammableKeyManager::GetInstance() {
  return qyx::Singleton<CProgrammableKeyManager>::Get();
}

void CProgrammableKeyManager::ReleaseInstance() { qyx::Singleton<CProgrammableKeyManager>::Release(); }

CProgrammableKeyManager::CProgrammableKeyManager() {
  for (ProgrammableKey*& key : m_pKey) key = new ProgrammableKey;
}

CProgrammableKeyManager::~CProgrammableKeyManager() {
  for (ProgrammableKey*& key : m_pKey) {
    delete key;
    key = nullptr;
  }
}

int CProgrammableKeyManager::GetKeyType(int key) const {
  // -1 marks an index outside 0 to KEY_COUNT - 1.
  if (key < 0 || key >= KEY_COUNT) return -1;
  return m_pKey[key]->m_nType;
}

void CProgrammableKeyManager::MyLoad() {
  for (int i = 0; i < KEY_COUNT; ++i) {
    m_pKey[i]->Reset();
    char name[48];
    // The index goes into the name, so key 3 reads ProgramableKey3DssType; the spelling is part of
    // the lookup.
    std::snprintf(name, sizeof(name), "ProgramableKey%dDssType", i);
    m_pKey[i]->m_nType = kolbrin_GetConfigInt(name);
  }
}

}  // namespace NS_CU
