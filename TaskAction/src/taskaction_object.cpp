/*
 * Keeps reference counts for objects that may live on the heap or inside another scope. A count
 * that falls to zero deletes the object only if its created flag is set; otherwise its owner
 * destroys it. Objects start at zero with the flag clear, and chReferObject ties one reference to
 * the life of a handle.
 */
#include "TaskAction/taskaction_object.h"

#include <cstdint>
#include <cstdlib>

#include "qyx/trace.h"

namespace NS_TA {

chObject::chObject() : m_nReferCount(0), m_bCreated(false) {}

chObject::~chObject() {
  // A count other than zero means a holder would be left with a dangling pointer, so the process
  // stops here.
  if (m_nReferCount.load(std::memory_order_acquire) != 0) {
    qyxErrorMessage(0, __FILE__, __LINE__, "m_nReferCount == 0");
    std::abort();
  }
}

int chObject::AddRef() { return m_nReferCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int chObject::Release() {
  // Read the flag before dropping our reference: once the count is ours to
  // lower, another thread may delete the object right after.
  const bool created = m_bCreated.load(std::memory_order_relaxed);
  // fetch_sub returns the value before the drop, so a previous 1 gives 0. The acquire-release
  // order lets the deleting thread see what the other holders wrote.
  const int count = m_nReferCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  const unsigned long address = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this));
  if (count == 0 && created) {
    qyxTrace(3, "--chObject, delete object 0x%lx", address);
    delete this;
    return 0;
  }
  // Only locals are used from here on, because another holder may already have deleted the object.
  qyxTrace(3, "--chObject, try to release 0x%lx, refer count is %d", address, count);
  return count;
}

int chObject::DestroyObject() { return Release(); }

void chObject::SetCreatFlag(bool created) { m_bCreated.store(created, std::memory_order_relaxed); }

int chObject::GetReferCount() const { return m_nReferCount.load(std::memory_order_acquire); }

bool chObject::IsCreated() const { return m_bCreated.load(std::memory_order_relaxed); }

int AddRefObject(chObject* object) { return object ? object->AddRef() : -1; }

int ReleaseObject(chObject* object) { return object ? object->Release() : -1; }

chReferObject::chReferObject(chObject* object) : m_pObject(object) {
  if (m_pObject) m_pObject->AddRef();
}

chReferObject::chReferObject(const chReferObject& other) : m_pObject(other.m_pObject) {
  if (m_pObject) m_pObject->AddRef();
}

chReferObject& chReferObject::operator=(const chReferObject& other) {
  if (this != &other) {
    chObject* old = m_pObject;
    m_pObject = other.m_pObject;
    // The new reference is taken before the old one is dropped, so two handles on the same object
    // cannot bring its count to zero in between.
    if (m_pObject) m_pObject->AddRef();
    if (old) old->Release();
  }
  return *this;
}

chReferObject::~chReferObject() {
  if (m_pObject) m_pObject->Release();
}

}  // namespace NS_TA
