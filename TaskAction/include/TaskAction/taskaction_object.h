#pragma once
// Reference-counted object base of task actions and their receivers.
//
// A factory-made object (CreateObject<T>) starts with one reference and the
// created flag set; the release that brings the count to 0 deletes it. Objects
// whose created flag is false (members, stack objects, singletons) are never
// deleted by Release. Counts change atomically: the requester, a worker and
// the receiver's thread may add and drop references at the same time, and
// exactly one of them performs the deletion.
#include <atomic>
#include <cstdint>

namespace NS_TA {

class chObject {
 public:
  chObject();
  virtual ~chObject();

  chObject(const chObject&) = delete;
  chObject& operator=(const chObject&) = delete;

  // The new count. (Use AddRefObject/ReleaseObject for a pointer that may
  // be null: they give -1 for it and change nothing.)
  int AddRef();
  // The new count; 0 when this release deleted the object.
  int Release();
  int DestroyObject();
  void SetCreatFlag(bool created);

  // The current count (a snapshot; for traces and tests).
  int GetReferCount() const;
  bool IsCreated() const;

 private:
  std::atomic<std::int32_t> m_nReferCount;
  std::atomic<bool> m_bCreated;
};

// Null-tolerant forms: -1 for a null object.
int AddRefObject(chObject* object);
int ReleaseObject(chObject* object);

// Heap object holding one reference, deleted by its last release.
template <class T, class... Args>
T* CreateObject(Args&&... args) {
  T* object = new T(static_cast<Args&&>(args)...);
  object->AddRef();
  object->SetCreatFlag(true);
  return object;
}

// Holds one reference on an object for its own lifetime.
class chReferObject {
 public:
  chReferObject() = default;
  explicit chReferObject(chObject* object);
  chReferObject(const chReferObject& other);
  chReferObject& operator=(const chReferObject& other);
  ~chReferObject();

  chObject* data() const { return m_pObject; }

 private:
  chObject* m_pObject = nullptr;
};

}  // namespace NS_TA
