#pragma once
// Items of the remote phonebook and the page tree that holds them.
//
// Items are what the page parsers produce: a link to another page (or a
// group of a phone-book page), a directory entry, a soft key. The tree keeps
// one node per page or item, indexed by key (the URL for pages) in a hash
// map that covers every node, the root included.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace NS_DIRECTORY {

class ContactRemoteItemBase {
 public:
  enum { TYPE_BASE = 0, TYPE_MENU = 1, TYPE_UNIT = 2, TYPE_HOTKEY = 3 };
  virtual ~ContactRemoteItemBase() = default;
  virtual void Reset() = 0;
  int GetType() const { return m_nType; }

 protected:
  explicit ContactRemoteItemBase(int type = TYPE_BASE) : m_nType(type) {}
  ContactRemoteItemBase(const ContactRemoteItemBase&) = default;
  // Copies never change the type.
  ContactRemoteItemBase& operator=(const ContactRemoteItemBase&) { return *this; }

 private:
  int m_nType;
};

// An item with a name and a URL: a link to another page (or a group of a
// phone-book page) or a soft key.
class ContactRemoteLinkItem : public ContactRemoteItemBase {
 public:
  void Reset() override {
    m_strName.clear();
    m_strURL.clear();
  }
  std::string m_strName;
  std::string m_strURL;

 protected:
  explicit ContactRemoteLinkItem(int type) : ContactRemoteItemBase(type) {}
  ContactRemoteLinkItem(const ContactRemoteLinkItem&) = default;
  // Copies the name and URL; the type stays.
  ContactRemoteLinkItem& operator=(const ContactRemoteLinkItem&) = default;
};

class ContactRemoteMenu : public ContactRemoteLinkItem {
 public:
  ContactRemoteMenu() : ContactRemoteLinkItem(TYPE_MENU) {}
};

class ContactRemoteUnit : public ContactRemoteItemBase {
 public:
  ContactRemoteUnit() : ContactRemoteItemBase(TYPE_UNIT) {}
  ContactRemoteUnit(const ContactRemoteUnit&) = default;
  ContactRemoteUnit(ContactRemoteUnit&&) = default;
  // Copies (moves) the name and numbers; the type stays.
  ContactRemoteUnit& operator=(const ContactRemoteUnit&) = default;
  ContactRemoteUnit& operator=(ContactRemoteUnit&&) = default;
  void Reset() override {
    m_strName.clear();
    m_listNumber.clear();
  }
  std::string m_strName;
  std::vector<std::string> m_listNumber;  // document order
};

class ContactRemoteHotKey : public ContactRemoteLinkItem {
 public:
  ContactRemoteHotKey() : ContactRemoteLinkItem(TYPE_HOTKEY) {}
};

// Casts by type; null when the item is of another type (or null).
ContactRemoteMenu* Base2Menu(ContactRemoteItemBase* item);
const ContactRemoteMenu* Base2Menu(const ContactRemoteItemBase* item);
ContactRemoteUnit* Base2Unit(ContactRemoteItemBase* item);
const ContactRemoteUnit* Base2Unit(const ContactRemoteItemBase* item);
ContactRemoteHotKey* Base2HotKey(ContactRemoteItemBase* item);
const ContactRemoteHotKey* Base2HotKey(const ContactRemoteItemBase* item);

// Key hash of the tree index: h = h * 5 + byte, 32-bit wrap-around.
struct str_hash {
  std::size_t operator()(std::string_view key) const {
    std::uint32_t h = 0;
    for (unsigned char c : key) h = h * 5u + c;
    return h;
  }
};

#if defined(__SANITIZE_ADDRESS__)
#define DIRECTORY_POOL_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DIRECTORY_POOL_ON_HEAP 1
#endif
#endif

// Storage for objects of one size: carved from blocks of PerBlock objects,
// a freed object's storage is used again; the blocks are returned when the
// pool goes. Callers serialise all access. Under AddressSanitizer every
// object comes from the heap, so a use after free stays visible.
template <std::size_t Size, std::size_t Align, std::size_t PerBlock = 128>
class FixedPool {
#ifdef DIRECTORY_POOL_ON_HEAP
 public:
  FixedPool() = default;
  FixedPool(const FixedPool&) = delete;
  FixedPool& operator=(const FixedPool&) = delete;
  void* Take() { return ::operator new(Size); }
  void Give(void* storage) { ::operator delete(storage); }
};
#else
 public:
  FixedPool() = default;
  ~FixedPool() {
    for (void* block : m_vBlocks) ::operator delete(block);
  }
  FixedPool(const FixedPool&) = delete;
  FixedPool& operator=(const FixedPool&) = delete;

  // Uninitialised storage for one object. The free storage is a stack of
  // addresses (room for every object of every block is reserved), so that
  // taking one reads no freed object's memory.
  void* Take() {
    if (m_vFree.empty()) {
      m_vBlocks.reserve(m_vBlocks.size() + 1);
      m_vFree.reserve((m_vBlocks.size() + 1) * PerBlock);
      unsigned char* first = static_cast<unsigned char*>(::operator new(kSlot* PerBlock));
      m_vBlocks.push_back(first);
      for (std::size_t n = PerBlock; n-- > 0;) m_vFree.push_back(first + n * kSlot);
    }
    void* storage = m_vFree.back();
    m_vFree.pop_back();
    return storage;
  }
  // Storage from Take whose object has been destroyed.
  void Give(void* storage) noexcept { m_vFree.push_back(storage); }

 private:
  static constexpr std::size_t kSlot = (Size + Align - 1) / Align * Align;
  static_assert(Align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from operator new");

  std::vector<void*> m_vBlocks;
  std::vector<void*> m_vFree;
};
#endif

// The key policy of a tree whose nodes hold their keys themselves.
struct TinyTreeOwnKeys {};

// A tree whose nodes are also reachable by key through one hash index.
// Callers serialise all access (the remote model's tree lock).
//
// KeyOf: TinyTreeOwnKeys, or a policy whose operator() gives the key a
// node's data holds (const and non-const): the key is then not stored a
// second time, and a node added under another key gets that key written
// into its data. Such data keys must not change while the node is indexed.
//
// A page holds up to a thousand entries and is dropped and filled again on
// every refresh, so the tree makes no allocation per node of its own: nodes
// come from blocks the tree keeps (freed nodes are reused), and the index
// is an open-addressed table of (hash, node) pairs with linear probing in
// one array. The index refers to each node's own key, so a key is stored
// once.
template <class T, class K, class KeyOf = TinyTreeOwnKeys>
class TinyTree {
  static_assert(std::is_same<K, std::string>::value, "keys are strings");
  static constexpr bool kOwnKeys = std::is_same<KeyOf, TinyTreeOwnKeys>::value;

 public:
  class TinyNode {
    struct NoKey {
      NoKey() = default;
      explicit NoKey(const K&) {}
    };
    typedef typename std::conditional<kOwnKeys, K, NoKey>::type KeyField;

   public:
    TinyNode(TinyTree* tree, TinyNode* parent, const T& data, const K& key)
        : m_pTree(tree), m_pParent(parent), m_data(data), m_key(key) {
      TakeKey(key);
    }
    TinyNode(TinyTree* tree, TinyNode* parent, T&& data, K&& key)
        : m_pTree(tree), m_pParent(parent), m_data(std::move(data)), m_key(MoveKey(key)) {
      TakeKey(key);
    }
    // A node whose key is the one its data holds.
    TinyNode(TinyTree* tree, TinyNode* parent, T&& data)
        : m_pTree(tree), m_pParent(parent), m_data(std::move(data)) {
      static_assert(!kOwnKeys, "keys held by the data");
    }
    ~TinyNode() { RemoveChildren(); }
    TinyNode(const TinyNode&) = delete;
    TinyNode& operator=(const TinyNode&) = delete;

    // The caller makes sure key is not in the index yet.
    TinyNode* AddChild(const T& data, const K& key) {
      TinyNode* child = m_pTree->NewNode(this, data, key);
      m_vChildren.push_back(child);
      m_pTree->IndexNode(child);
      return child;
    }
    // AddChild that takes data and key over: null (nothing changed) when
    // key is taken.
    TinyNode* TryAddChild(T&& data, K&& key) {
      const std::uint32_t hash = HashOf(key);
      if (m_pTree->FindHashed(key, hash) != nullptr) return nullptr;
      TinyNode* child = m_pTree->NewNode(this, std::move(data), std::move(key));
      m_vChildren.push_back(child);
      m_pTree->InsertHashed(child, hash);
      return child;
    }
    // TryAddChild under the key data holds (data kept when it is taken).
    TinyNode* TryAddChild(T&& data) {
      return TryAddChildHashed(std::move(data), HashOf(KeyOf()(static_cast<const T&>(data))));
    }
    // The same with the key's hash (HashOf of the key data holds) given.
    TinyNode* TryAddChildHashed(T&& data, std::uint32_t hash) {
      const K& key = KeyOf()(static_cast<const T&>(data));
      if (m_pTree->FindHashed(key, hash) != nullptr) return nullptr;
      TinyNode* child = m_pTree->NewNode(this, std::move(data));
      m_vChildren.push_back(child);
      m_pTree->InsertHashed(child, hash);
      return child;
    }
    void RemoveChildren() {
      if (m_vChildren.empty()) return;
      // Nodes leaving in bulk have left the index already.
      if (!m_bUnindexed && !m_pTree->UnindexBelow(this))
        for (TinyNode* child : m_vChildren) m_pTree->EraseNode(child);
      for (TinyNode* child : m_vChildren) m_pTree->DeleteNode(child);
      m_vChildren.clear();
    }
    TinyNode* GetChild(int i) const {
      if (i < 0 || i >= static_cast<int>(m_vChildren.size())) return nullptr;
      return m_vChildren[static_cast<std::size_t>(i)];
    }
    int GetChildCount() const { return static_cast<int>(m_vChildren.size()); }
    TinyNode* GetParent() const { return m_pParent; }
    std::vector<TinyNode*>& GetChildren() { return m_vChildren; }
    const std::vector<TinyNode*>& GetChildren() const { return m_vChildren; }
    // True when this node is a proper ancestor of node.
    bool IsChild(const TinyNode* node) const {
      for (const TinyNode* p = node ? node->m_pParent : nullptr; p; p = p->m_pParent)
        if (p == this) return true;
      return false;
    }
    T& GetData() { return m_data; }
    const T& GetData() const { return m_data; }
    TinyNode* GetSelf() { return this; }
    const K& GetKey() const {
      if constexpr (kOwnKeys)
        return m_key;
      else
        return KeyOf()(m_data);
    }

   private:
    // The key argument a node of its own keys keeps, moved from; another
    // node leaves it to TakeKey.
    static KeyField MoveKey(K& key) {
      if constexpr (kOwnKeys)
        return KeyField(std::move(key));
      else
        return KeyField();
    }
    // Data that holds the key is given the node's key when it holds another.
    void TakeKey(const K& key) {
      if constexpr (!kOwnKeys) {
        if (KeyOf()(static_cast<const T&>(m_data)) != key) KeyOf()(m_data) = key;
      } else {
        (void)key;
      }
    }

    friend class TinyTree;
    TinyTree* m_pTree;
    TinyNode* m_pParent;
    std::vector<TinyNode*> m_vChildren;
    T m_data;
    KeyField m_key;
    std::uint32_t m_nHash = 0;  // of the key, while indexed
    bool m_bUnindexed = false;  // dropped from the index with its subtree
  };

  // Visits every indexed node once, in the index's order.
  class iterator {
   public:
    iterator() = default;
    iterator(TinyTree* tree, std::size_t slot) : m_pTree(tree), m_nSlot(slot) { Skip(); }
    iterator& operator++() {
      ++m_nSlot;
      Skip();
      return *this;
    }
    bool operator!=(const iterator& other) const { return m_nSlot != other.m_nSlot; }
    T& operator*() const { return Node()->GetData(); }
    TinyNode* operator->() const { return Node(); }

   private:
    void Skip() {
      if (m_pTree == nullptr) return;
      while (m_nSlot < m_pTree->m_vSlots.size() && m_pTree->m_vSlots[m_nSlot].node == nullptr) ++m_nSlot;
    }
    // Checked in every build type: dereferencing an iterator of no tree, or
    // one that stands on no node, stops the program.
    TinyNode* Node() const {
      if (m_pTree == nullptr) Stop("m_pTree != __null");
      TinyNode* pNode = m_nSlot < m_pTree->m_vSlots.size() ? m_pTree->m_vSlots[m_nSlot].node : nullptr;
      if (pNode == nullptr) Stop("pNode != __null");
      return pNode;
    }
    [[noreturn]] static void Stop(const char* check) {
      std::fprintf(stderr, "TinyTree: Assertion `%s' failed.\n", check);
      std::fflush(stderr);
      std::abort();
    }
    TinyTree* m_pTree = nullptr;
    std::size_t m_nSlot = 0;
  };

  TinyTree() : m_vSlots(kFirstSlots) {}
  ~TinyTree() { DeleteNode(m_pRoot); }
  TinyTree(const TinyTree&) = delete;
  TinyTree& operator=(const TinyTree&) = delete;

  TinyNode* SetRoot(const T& data, const K& key) {
    if (m_pRoot) {
      EraseKey(m_pRoot->GetKey());
      DeleteNode(m_pRoot);
    }
    m_pRoot = NewNode(nullptr, data, key);
    IndexNode(m_pRoot);
    return m_pRoot;
  }
  TinyNode* GetRoot() const { return m_pRoot; }
  TinyNode* Find(std::string_view key) const { return FindHashed(key, HashOf(key)); }
  std::size_t Size() const { return m_nCount; }

  // The index hash of a key (str_hash), and of a key that continues one
  // whose hash is given.
  static std::uint32_t HashOf(std::string_view key) { return HashOn(0, key); }
  static std::uint32_t HashOn(std::uint32_t hash, std::string_view more) {
    for (unsigned char c : more) hash = hash * 5u + c;
    return hash;
  }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, m_vSlots.size()); }

 private:
  struct Slot {
    TinyNode* node = nullptr;  // null: free
    std::uint32_t hash = 0;
  };
  static constexpr std::size_t kFirstSlots = 4096;  // a power of two
  // The first slot of a hash: its bits spread over the table (Fibonacci
  // hashing), so keys that differ in their last digit do not fill one run.
  std::size_t HomeOf(std::uint32_t hash) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> m_nShift);
  }

  TinyNode* FindHashed(std::string_view key, std::uint32_t hash) const {
    const std::size_t mask = m_vSlots.size() - 1;
    for (std::size_t i = HomeOf(hash);; i = (i + 1) & mask) {
      const Slot& slot = m_vSlots[i];
      if (slot.node == nullptr) return nullptr;
      if (slot.hash == hash && std::string_view(slot.node->GetKey()) == key) return slot.node;
    }
  }
  // The caller makes sure no node has node's key.
  void InsertHashed(TinyNode* node, std::uint32_t hash) {
    if ((m_nCount + 1) * 2 > m_vSlots.size()) Grow();
    const std::size_t mask = m_vSlots.size() - 1;
    std::size_t i = HomeOf(hash);
    while (m_vSlots[i].node != nullptr) i = (i + 1) & mask;
    m_vSlots[i].node = node;
    m_vSlots[i].hash = hash;
    node->m_nHash = hash;
    ++m_nCount;
  }
  // Files node under its key; a node that had the key loses it.
  void IndexNode(TinyNode* node) {
    EraseKey(node->GetKey());
    InsertHashed(node, HashOf(node->GetKey()));
  }
  // Drops the index entry of key, if any.
  void EraseKey(std::string_view key) {
    const std::uint32_t hash = HashOf(key);
    const std::size_t mask = m_vSlots.size() - 1;
    for (std::size_t i = HomeOf(hash);; i = (i + 1) & mask) {
      const Slot& slot = m_vSlots[i];
      if (slot.node == nullptr) return;
      if (slot.hash == hash && std::string_view(slot.node->GetKey()) == key) return EraseSlot(i);
    }
  }
  // Drops node's index entry, if it has one: found by the hash it was
  // filed with, without reading its key.
  void EraseNode(const TinyNode* node) {
    const std::size_t mask = m_vSlots.size() - 1;
    for (std::size_t i = HomeOf(node->m_nHash);; i = (i + 1) & mask) {
      const Slot& slot = m_vSlots[i];
      if (slot.node == nullptr) return;
      if (slot.node == node) return EraseSlot(i);
    }
  }
  // Frees slot i (backward-shift deletion: the run after the freed slot is
  // moved up so that every lookup still finds it).
  void EraseSlot(std::size_t i) {
    const std::size_t mask = m_vSlots.size() - 1;
    for (std::size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
      if (m_vSlots[j].node == nullptr) break;
      const std::size_t home = HomeOf(m_vSlots[j].hash);
      // The entry at j may move to i when i lies on its way from home to j.
      const bool onWay = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (onWay) {
        m_vSlots[i] = m_vSlots[j];
        i = j;
      }
    }
    m_vSlots[i] = Slot();
    --m_nCount;
  }
  void Grow() {
    std::vector<Slot> old(m_vSlots.size() * 2);
    old.swap(m_vSlots);
    --m_nShift;
    const std::size_t mask = m_vSlots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.node == nullptr) continue;
      std::size_t i = HomeOf(slot.hash);
      while (m_vSlots[i].node != nullptr) i = (i + 1) & mask;
      m_vSlots[i] = slot;
    }
  }

  template <class... Args>
  TinyNode* NewNode(TinyNode* parent, Args&&... args) {
    void* storage = m_nodes.Take();
    try {
      return new (storage) TinyNode(this, parent, std::forward<Args>(args)...);
    } catch (...) {
      m_nodes.Give(storage);
      throw;
    }
  }
  // When node's descendants are many (a page of entries), drops them from
  // the index at once: they are marked, and the index is filled again with
  // the other nodes. False (nothing changed) for a few, or when there is no
  // memory for the others' list: each is then erased by itself.
  bool UnindexBelow(TinyNode* node) noexcept {
    std::size_t leaving = 0;
    CountBelow(node, &leaving);
    if (leaving < 64 || leaving * 4 < m_nCount) return false;
    std::vector<Slot> kept;
    try {
      kept.reserve(m_nCount - leaving);
    } catch (...) {
      return false;
    }
    MarkBelow(node);
    for (Slot& slot : m_vSlots) {
      if (slot.node != nullptr && !slot.node->m_bUnindexed) kept.push_back(slot);
      slot = Slot();
    }
    const std::size_t mask = m_vSlots.size() - 1;
    for (const Slot& slot : kept) {
      std::size_t i = HomeOf(slot.hash);
      while (m_vSlots[i].node != nullptr) i = (i + 1) & mask;
      m_vSlots[i] = slot;
    }
    m_nCount = kept.size();
    return true;
  }
  static void CountBelow(const TinyNode* node, std::size_t* count) {
    for (const TinyNode* child : node->m_vChildren) {
      ++*count;
      if (!child->m_vChildren.empty()) CountBelow(child, count);
    }
  }
  static void MarkBelow(TinyNode* node) {
    for (TinyNode* child : node->m_vChildren) {
      child->m_bUnindexed = true;
      if (!child->m_vChildren.empty()) MarkBelow(child);
    }
  }

  void DeleteNode(TinyNode* node) {
    if (node == nullptr) return;
    node->~TinyNode();
    m_nodes.Give(node);
  }

  TinyNode* m_pRoot = nullptr;
  std::vector<Slot> m_vSlots;
  std::size_t m_nCount = 0;
  unsigned m_nShift = 64 - 12;  // log2(kFirstSlots) bits of the product
  FixedPool<sizeof(TinyNode), alignof(TinyNode)> m_nodes;
};

}  // namespace NS_DIRECTORY
