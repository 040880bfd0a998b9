#pragma once
// The base library's growable arrays.
//
// chObjArray<T, owning, grow> keeps its elements in one heap buffer
// (m_aT, m_nAllocCount allocated, m_nElementCount in use). The buffer grows
// to the smallest multiple of grow that holds the new count and never
// shrinks while the array lives. The array constructs and destroys its
// elements; with owning false it holds plain values (pointers, numbers)
// whose pointees it does not own. Arrays do not lock: one thread at a time.
#include <cstdlib>
#include <new>
#include <utility>

#include "qyx/trace.h"

namespace QYX_ArrayHelper {

template <class T, bool owning, int grow>
class chMeth_ObjArray {
  static_assert(grow > 0, "grow step must be positive");

 public:
  chMeth_ObjArray() = default;
  chMeth_ObjArray(const chMeth_ObjArray& other) { CopyFrom(other); }
  chMeth_ObjArray& operator=(const chMeth_ObjArray& other) {
    if (this != &other) {
      SetArraySize(0);
      CopyFrom(other);
    }
    return *this;
  }
  ~chMeth_ObjArray() {
    DestroyRange(0, m_nElementCount);
    m_nElementCount = 0;
    std::free(m_aT);
    m_aT = nullptr;
    m_nAllocCount = 0;
  }

  // Sets the element count: shrinking destroys the elements from n on,
  // growing default-constructs the new ones. 1 when done, 0 when refused.
  int SetArraySize(int n) {
    if (!QYX_ASSERT(n >= 0, "nNewCount >= 0")) return 0;
    if (n == m_nElementCount) return 1;
    if (n < m_nElementCount) {
      DestroyRange(n, m_nElementCount);
      m_nElementCount = n;
      return 1;
    }
    if (!Reserve(n)) return 0;
    for (int i = m_nElementCount; i < n; ++i) new (&m_aT[i]) T();
    m_nElementCount = n;
    return 1;
  }

  int GetSize() const { return m_nElementCount; }
  int size() const { return m_nElementCount; }
  bool empty() const { return m_nElementCount == 0; }
  int GetAllocCount() const { return m_nAllocCount; }

  // Appends a copy; the new index, -1 when no room could be had.
  int push_back(const T& value) {
    if (m_nElementCount == m_nAllocCount) {
      T copy(value);  // value may be one of the elements
      if (!Reserve(m_nElementCount + 1)) return -1;
      new (&m_aT[m_nElementCount]) T(std::move(copy));
    } else {
      new (&m_aT[m_nElementCount]) T(value);
    }
    return m_nElementCount++;
  }

  // Removes the element at the index, moving the later ones down.
  bool RemoveAt(int index) {
    if (!CheckIndex(index)) return false;
    for (int i = index; i + 1 < m_nElementCount; ++i) m_aT[i] = std::move(m_aT[i + 1]);
    DestroyRange(m_nElementCount - 1, m_nElementCount);
    --m_nElementCount;
    return true;
  }

  void clear() { SetArraySize(0); }

  // An index outside the elements is reported and yields a scratch element.
  T& operator[](int index) {
    if (!CheckIndex(index)) return Scratch();
    return m_aT[index];
  }
  const T& operator[](int index) const {
    if (!CheckIndex(index)) return Scratch();
    return m_aT[index];
  }

  T* begin() { return m_aT; }
  T* end() { return m_aT + m_nElementCount; }
  const T* begin() const { return m_aT; }
  const T* end() const { return m_aT + m_nElementCount; }

 protected:
  T* m_aT = nullptr;
  int m_nAllocCount = 0;
  int m_nElementCount = 0;

 private:
  bool CheckIndex(int index) const {
    return QYX_ASSERT(this->m_aT != nullptr && index >= 0 && index < m_nElementCount,
                      "this->m_aT != NULL && iIndex >= 0 && iIndex < m_nElementCount") != 0;
  }

  static T& Scratch() {
    thread_local T scratch;
    scratch = T();
    return scratch;
  }

  void DestroyRange(int from, int to) {
    for (int i = from; i < to; ++i) m_aT[i].~T();
  }

  // Room for n elements: the smallest multiple of grow at or above n.
  bool Reserve(int n) {
    if (n <= m_nAllocCount || n < 1) return true;
    // T may itself be a pointer: sizeof(T) is the element's size all the same.
    const int kMax = 0x7FFFFFFF / static_cast<int>(sizeof(T)) - grow;  // NOLINT(bugprone-sizeof-expression)
    if (!QYX_ASSERT(n <= kMax, "nNewCount >= 0")) return false;
    int alloc = (n + grow - 1) / grow * grow;
    if (alloc < m_nElementCount) return false;
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    T* buffer = static_cast<T*>(std::malloc(static_cast<std::size_t>(alloc) * sizeof(T)));
    if (!QYX_ASSERT(buffer != nullptr, "this->m_aT != NULL")) return false;
    for (int i = 0; i < m_nElementCount; ++i) {
      new (&buffer[i]) T(std::move(m_aT[i]));
      m_aT[i].~T();
    }
    std::free(m_aT);
    m_aT = buffer;
    m_nAllocCount = alloc;
    return true;
  }

  void CopyFrom(const chMeth_ObjArray& other) {
    if (!Reserve(other.m_nElementCount)) return;
    for (int i = 0; i < other.m_nElementCount; ++i) new (&m_aT[i]) T(other.m_aT[i]);
    m_nElementCount = other.m_nElementCount;
  }
};

template <class T, bool owning = true, int grow = 4>
class chObjArray : public chMeth_ObjArray<T, owning, grow> {};

}  // namespace QYX_ArrayHelper
