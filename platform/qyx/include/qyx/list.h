#pragma once
// The base library's node lists and their node pool.
//
// chObjList_dynamic<T, 16> holds values, chPairList_dynamic<K, V, 16> holds
// key/value pairs. Both are circular doubly linked lists with a sentinel (the
// root chain): begin() is the root's pNext, end() is the root itself. Nodes
// come from a node pool in blocks. A list owns its nodes and values; erasing
// a node destroys its value. Lists do not lock: one thread at a time.
#include <cstddef>
#include <new>
#include <utility>

#include "qyx/trace.h"

namespace QYX_ChainHelper {

struct list_chain_pointer {
  list_chain_pointer* pNext = nullptr;
  list_chain_pointer* pPrev = nullptr;
};

inline list_chain_pointer* pointer_chain_pNext(const list_chain_pointer* p) { return p->pNext; }
inline list_chain_pointer* pointer_chain_pPrev(const list_chain_pointer* p) { return p->pPrev; }
inline void pointer_chain_pNext(list_chain_pointer* p, list_chain_pointer* next) { p->pNext = next; }
inline void pointer_chain_pPrev(list_chain_pointer* p, list_chain_pointer* prev) { p->pPrev = prev; }

typedef list_chain_pointer list_node;

// Links a before b: a.pNext = b (a not null), b.pPrev = a (b not null).
inline void link_list_node(list_chain_pointer* a, list_chain_pointer* b) {
  if (a) a->pNext = b;
  if (b) b->pPrev = a;
}

// Joins the node's neighbours and clears its links.
inline void unlink_list_node(list_chain_pointer* node) {
  if (!QYX_ASSERT(node != nullptr, "pNode != NULL")) return;
  list_chain_pointer* next = node->pNext;
  list_chain_pointer* prev = node->pPrev;
  if (next) next->pPrev = prev;
  if (prev) prev->pNext = next;
  node->pNext = nullptr;
  node->pPrev = nullptr;
}

template <class T>
struct list_node_pointer : list_chain_pointer {
  template <class... A>
  explicit list_node_pointer(A&&... a) : value(std::forward<A>(a)...) {}
  T value;
};

// Destroying a pair destroys the value, then the key.
template <class K, class V>
struct pair_type {
  pair_type() = default;
  pair_type(const K& k, const V& v) : key(k), value(v) {}
  K key;
  V value;
};

}  // namespace QYX_ChainHelper

namespace QYX_AllocHelper {

// A pool of fixed-size nodes taken from the heap in blocks of nodesPerBlock.
// Returned nodes are kept for reuse; all blocks are freed with the pool.
class baseDynamicNodeAlloc {
 public:
  baseDynamicNodeAlloc(std::size_t nodeSize, int nodesPerBlock);
  ~baseDynamicNodeAlloc();
  baseDynamicNodeAlloc(const baseDynamicNodeAlloc&) = delete;
  baseDynamicNodeAlloc& operator=(const baseDynamicNodeAlloc&) = delete;

  // Raw memory for one node; null when the heap is exhausted.
  void* borrow();
  void return_node(void* node);

 private:
  struct FreeNode {
    FreeNode* next;
  };
  struct Block {
    Block* next;
  };
  std::size_t m_nNodeSize;
  int m_nNodesPerBlock;
  Block* m_pBlocks = nullptr;
  FreeNode* m_pFree = nullptr;
};

template <class T>
inline void DestructObject(T* objects) {
  if (!QYX_ASSERT(objects != nullptr, "pObjects != NULL")) return;
  objects->~T();
}

template <class node, int block>
class chAlloc_Node_dynamic {
 public:
  chAlloc_Node_dynamic() : m_vPool(sizeof(node), block) {}

  template <class... A>
  node* AllocNode(A&&... a) {
    void* p = m_vPool.borrow();
    if (!p) return nullptr;
    return new (p) node(std::forward<A>(a)...);
  }
  void ReturnNode(node* n) {
    if (!QYX_ASSERT(n != nullptr, "pObjects != NULL")) return;
    DestructObject(n);
    m_vPool.return_node(n);
  }

 private:
  baseDynamicNodeAlloc m_vPool;
};

}  // namespace QYX_AllocHelper

namespace QYX_ListHelper {

// A position in a list: one node pointer.
template <class T, class Ref = T&, class Ptr = T*>
class list_iterator {
 public:
  typedef QYX_ChainHelper::list_node_pointer<T> node_type;
  list_iterator() = default;
  explicit list_iterator(QYX_ChainHelper::list_chain_pointer* p) : m_pThisNode(p) {}
  template <class R2, class P2>
  list_iterator(const list_iterator<T, R2, P2>& o) : m_pThisNode(o.m_pThisNode) {}

  Ref operator*() const { return static_cast<node_type*>(m_pThisNode)->value; }
  Ptr operator->() const { return &static_cast<node_type*>(m_pThisNode)->value; }
  list_iterator& operator++() {
    m_pThisNode = m_pThisNode->pNext;
    return *this;
  }
  list_iterator operator++(int) {
    list_iterator old = *this;
    ++*this;
    return old;
  }
  list_iterator& operator--() {
    m_pThisNode = m_pThisNode->pPrev;
    return *this;
  }
  template <class R2, class P2>
  bool operator==(const list_iterator<T, R2, P2>& o) const {
    return m_pThisNode == o.m_pThisNode;
  }
  template <class R2, class P2>
  bool operator!=(const list_iterator<T, R2, P2>& o) const {
    return m_pThisNode != o.m_pThisNode;
  }

  QYX_ChainHelper::list_chain_pointer* m_pThisNode = nullptr;
};

template <class T, int block>
class chMeth_List {
 public:
  typedef T value_type;
  typedef QYX_ChainHelper::list_node_pointer<T> node_type;
  typedef list_iterator<T> iterator;
  typedef list_iterator<T, const T&, const T*> const_iterator;

  chMeth_List() { m_vRootChain.pNext = m_vRootChain.pPrev = &m_vRootChain; }
  chMeth_List(const chMeth_List& other) : chMeth_List() {
    for (const_iterator it = other.begin(); it != other.end(); ++it) push_back(*it);
  }
  chMeth_List& operator=(const chMeth_List& other) {
    if (this != &other) {
      clear();
      for (const_iterator it = other.begin(); it != other.end(); ++it) push_back(*it);
    }
    return *this;
  }
  ~chMeth_List() { clear(); }

  int size() const { return m_nCount; }
  bool empty() const { return m_nCount == 0; }

  iterator begin() { return iterator(m_vRootChain.pNext); }
  iterator end() { return iterator(&m_vRootChain); }
  const_iterator begin() const { return const_iterator(m_vRootChain.pNext); }
  const_iterator end() const {
    return const_iterator(const_cast<QYX_ChainHelper::list_chain_pointer*>(&m_vRootChain));
  }

  // Inserts a copy of the value before the position; the new position, or
  // end() when no node could be had.
  iterator insert(iterator before, const T& value) {
    node_type* n = m_vAlloc.AllocNode(value);
    if (!QYX_ASSERT(n != nullptr, "pNewNode != NULL")) return end();
    QYX_ChainHelper::list_chain_pointer* next = before.m_pThisNode;
    QYX_ChainHelper::link_list_node(next->pPrev, n);
    QYX_ChainHelper::link_list_node(n, next);
    ++m_nCount;
    return iterator(n);
  }
  iterator push_back(const T& value) { return insert(end(), value); }

  // Erases the node at the position; the position after it.
  iterator erase(iterator it) {
    QYX_ASSERT(!empty() && it.m_pThisNode != &m_vRootChain, "!empty() && it.m_pThisNode != &m_vRootChain");
    if (m_nCount <= 0 || it.m_pThisNode == &m_vRootChain || it.m_pThisNode == nullptr) return end();
    QYX_ChainHelper::list_chain_pointer* next = it.m_pThisNode->pNext;
    --m_nCount;
    QYX_ChainHelper::unlink_list_node(it.m_pThisNode);
    m_vAlloc.ReturnNode(static_cast<node_type*>(it.m_pThisNode));
    return iterator(next);
  }

  void clear() {
    while (!empty()) erase(begin());
  }

 protected:
  QYX_AllocHelper::chAlloc_Node_dynamic<node_type, block> m_vAlloc;
  int m_nCount = 0;
  QYX_ChainHelper::list_chain_pointer m_vRootChain;
};

template <class T, int block = 16>
class chObjList_dynamic : public chMeth_List<T, block> {};

template <class K, class V, int block = 16>
class chPairList_dynamic : public chMeth_List<QYX_ChainHelper::pair_type<K, V>, block> {
 public:
  typedef chMeth_List<QYX_ChainHelper::pair_type<K, V>, block> base;
  typename base::iterator push_back(const K& key, const V& value) {
    return base::push_back(QYX_ChainHelper::pair_type<K, V>(key, value));
  }
  using base::push_back;
};

}  // namespace QYX_ListHelper
