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
#include <list>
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
  // Copies the name and numbers; the type stays.
  ContactRemoteUnit& operator=(const ContactRemoteUnit&) = default;
  void Reset() override {
    m_strName.clear();
    m_listNumber.clear();
  }
  std::string m_strName;
  std::list<std::string> m_listNumber;  // document order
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

// A tree whose nodes are also reachable by key through one hash index.
// Callers serialise all access (the remote model's tree lock). The index
// refers to each node's own key, so a key is stored once.
template <class T, class K>
class TinyTree {
  static_assert(std::is_same<K, std::string>::value, "keys are strings");

 public:
  class TinyNode {
   public:
    TinyNode(TinyTree* tree, TinyNode* parent, const T& data, const K& key)
        : m_pTree(tree), m_pParent(parent), m_data(data), m_key(key) {}
    TinyNode(TinyTree* tree, TinyNode* parent, T&& data, K&& key)
        : m_pTree(tree), m_pParent(parent), m_data(std::move(data)), m_key(std::move(key)) {}
    ~TinyNode() { RemoveChildren(); }
    TinyNode(const TinyNode&) = delete;
    TinyNode& operator=(const TinyNode&) = delete;

    // The caller makes sure key is not in the index yet.
    TinyNode* AddChild(const T& data, const K& key) {
      TinyNode* child = new TinyNode(m_pTree, this, data, key);
      m_vChildren.push_back(child);
      m_pTree->IndexNode(child);
      return child;
    }
    // AddChild that takes data and key over: null (nothing changed) when
    // key is taken.
    TinyNode* TryAddChild(T&& data, K&& key) {
      if (m_pTree->m_index.count(key) != 0) return nullptr;
      TinyNode* child = new TinyNode(m_pTree, this, std::move(data), std::move(key));
      m_vChildren.push_back(child);
      m_pTree->m_index.emplace(std::string_view(child->m_key), child);
      return child;
    }
    void RemoveChildren() {
      for (TinyNode* child : m_vChildren) {
        m_pTree->m_index.erase(child->m_key);
        delete child;
      }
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
    const K& GetKey() const { return m_key; }

   private:
    TinyTree* m_pTree;
    TinyNode* m_pParent;
    std::vector<TinyNode*> m_vChildren;
    T m_data;
    K m_key;
  };

  typedef std::unordered_map<std::string_view, TinyNode*, str_hash> Index;

  // Visits every indexed node once, in the index's order.
  class iterator {
   public:
    iterator() = default;
    iterator(TinyTree* tree, typename Index::iterator it) : m_pTree(tree), m_it(it) {}
    iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator!=(const iterator& other) const { return m_it != other.m_it; }
    T& operator*() const { return Node()->GetData(); }
    TinyNode* operator->() const { return Node(); }

   private:
    // Checked in every build type: dereferencing an iterator of no tree, or
    // one that stands on no node, stops the program.
    TinyNode* Node() const {
      if (m_pTree == nullptr) Stop("m_pTree != __null");
      TinyNode* pNode = m_it == m_pTree->m_index.end() ? nullptr : m_it->second;
      if (pNode == nullptr) Stop("pNode != __null");
      return pNode;
    }
    [[noreturn]] static void Stop(const char* check) {
      std::fprintf(stderr, "TinyTree: Assertion `%s' failed.\n", check);
      std::fflush(stderr);
      std::abort();
    }
    TinyTree* m_pTree = nullptr;
    typename Index::iterator m_it;
  };

  TinyTree() { m_index.reserve(2048); }
  ~TinyTree() { delete m_pRoot; }
  TinyTree(const TinyTree&) = delete;
  TinyTree& operator=(const TinyTree&) = delete;

  TinyNode* SetRoot(const T& data, const K& key) {
    if (m_pRoot) {
      m_index.erase(m_pRoot->GetKey());
      delete m_pRoot;
    }
    m_pRoot = new TinyNode(this, nullptr, data, key);
    IndexNode(m_pRoot);
    return m_pRoot;
  }
  TinyNode* GetRoot() const { return m_pRoot; }
  TinyNode* Find(std::string_view key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : it->second;
  }
  std::size_t Size() const { return m_index.size(); }

  iterator begin() { return iterator(this, m_index.begin()); }
  iterator end() { return iterator(this, m_index.end()); }

 private:
  // Files node under its key; a node that had the key loses it.
  void IndexNode(TinyNode* node) {
    m_index.erase(node->GetKey());
    m_index.emplace(std::string_view(node->GetKey()), node);
  }

  TinyNode* m_pRoot = nullptr;
  Index m_index;
};

}  // namespace NS_DIRECTORY
