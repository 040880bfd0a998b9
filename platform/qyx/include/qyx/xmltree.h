#pragma once
// The base library's XML tree.
//
// Every node is an xmlBaseNode: its tree links (simpTreeNode: parent, first
// child, last child, next and previous sibling), its node type and its name
// (elements) or text (text and comment nodes). Children are kept in document
// order. A node owns its children: destroying it destroys them. Trees are
// used by one thread at a time.
#include "qyx/list.h"
#include "qyx/refstring.h"

namespace QYX_FileHelper {

typedef QYX_StringHelper::chReferenceStringT<char> xmlString;

// Node types.
enum {
  xmlNodeDocument = 1,
  xmlNodeText = 2,
  xmlNodeComment = 3,
  xmlNodeElement = 4,
};

template <class N>
class simpTreeNode {
 public:
  N* get_pParent() const { return Owner(pParent); }
  N* get_pFirstChild() const { return Owner(pFirstChild); }
  N* get_pLastChild() const { return Owner(pLastChild); }
  N* get_pNext() const { return Owner(pNext); }
  N* get_pPrev() const { return Owner(pPrev); }

  void set_pParent(N* n) { pParent = Links(n); }
  void set_pFirstChild(N* n) { pFirstChild = Links(n); }
  void set_pLastChild(N* n) { pLastChild = Links(n); }
  void set_pNext(N* n) { pNext = Links(n); }
  void set_pPrev(N* n) { pPrev = Links(n); }

  // The last node of the sibling chain that starts at branch.
  static N* get_branch_tail(N* branch) {
    if (!QYX_ASSERT(branch != nullptr, "pBranch != NULL")) return nullptr;
    while (branch->get_pNext()) branch = branch->get_pNext();
    return branch;
  }
  static void link_sibling_node(N* a, N* b) {
    if (a) a->set_pNext(b);
    if (b) b->set_pPrev(a);
  }
  static void set_branch_parent(N* branch, N* parent) {
    for (; branch; branch = branch->get_pNext()) branch->set_pParent(parent);
  }

  // The node and the siblings after it become the last children of this
  // node. The node must have no parent and no previous sibling.
  N* push_back_child_branch(N* node) {
    if (!QYX_ASSERT(node != nullptr && node->get_pParent() == nullptr && node->get_pPrev() == nullptr,
                    "pNewBranch != NULL && pNewBranch->get_pParent() == NULL && "
                    "pNewBranch->get_pPrev() == NULL"))
      return node;
    N* self = static_cast<N*>(this);
    set_branch_parent(node, self);
    N* tail = get_branch_tail(node);
    if (get_pLastChild())
      link_sibling_node(get_pLastChild(), node);
    else
      set_pFirstChild(node);
    set_pLastChild(tail);
    return node;
  }

  // The same, as the first children of this node.
  N* push_front_child_branch(N* node) {
    if (!QYX_ASSERT(node != nullptr && node->get_pParent() == nullptr && node->get_pPrev() == nullptr,
                    "pNewBranch != NULL && pNewBranch->get_pParent() == NULL && "
                    "pNewBranch->get_pPrev() == NULL"))
      return node;
    N* self = static_cast<N*>(this);
    set_branch_parent(node, self);
    N* tail = get_branch_tail(node);
    if (get_pFirstChild())
      link_sibling_node(tail, get_pFirstChild());
    else
      set_pLastChild(tail);
    set_pFirstChild(node);
    return node;
  }

  // Takes the node out of its parent's children (its own children stay).
  void unlink_from_parent() {
    N* parent = get_pParent();
    N* prev = get_pPrev();
    N* next = get_pNext();
    if (parent) {
      if (parent->get_pFirstChild() == static_cast<N*>(this)) parent->set_pFirstChild(next);
      if (parent->get_pLastChild() == static_cast<N*>(this)) parent->set_pLastChild(prev);
    }
    link_sibling_node(prev, next);
    pParent = pNext = pPrev = nullptr;
  }

 private:
  static simpTreeNode* Links(N* n) { return n; }
  static N* Owner(simpTreeNode* p) { return static_cast<N*>(p); }

  simpTreeNode* pParent = nullptr;
  simpTreeNode* pFirstChild = nullptr;
  simpTreeNode* pLastChild = nullptr;
  simpTreeNode* pNext = nullptr;
  simpTreeNode* pPrev = nullptr;
};

// A holder of one reference-counted string.
class phraseStringA {
 public:
  phraseStringA& operator=(const xmlString& s) {
    m_strText = s;
    return *this;
  }
  phraseStringA& operator=(const char* s) {
    m_strText = s;
    return *this;
  }
  operator const char*() const { return m_strText; }
  const xmlString& GetString() const { return m_strText; }

 private:
  xmlString m_strText;
};

class xmlElement;

class xmlBaseNode : public simpTreeNode<xmlBaseNode> {
 public:
  explicit xmlBaseNode(int type) : m_nNodeType(type) {}
  xmlBaseNode(const xmlBaseNode&) = delete;
  xmlBaseNode& operator=(const xmlBaseNode&) = delete;
  // Frees the children.
  virtual ~xmlBaseNode();

  int GetNodeType() const { return m_nNodeType; }
  bool IsElement() const { return m_nNodeType == xmlNodeElement; }
  bool IsText() const { return m_nNodeType == xmlNodeText; }

  // An element's name, a text or comment node's text.
  const char* GetName() const { return m_strName; }
  const xmlString& GetNameString() const { return m_strName.GetString(); }
  void SetName(const xmlString& name) { m_strName = name; }

  // The first child element of that name, or null.
  xmlElement* FindChildElement(const char* name) const;
  // The first child element, and the next element sibling, or null.
  xmlElement* GetFirstChildElement() const;
  xmlElement* GetNextSiblingElement() const;

  // This node as an element, or null.
  xmlElement* ToElement();

  // New element children, appended last or put first; owned by this node.
  xmlElement* AddChildElement(const char* name);
  xmlElement* AddFirstChildElement(const char* name);

  // Unlinks and destroys a child of this node; false when it is not one.
  bool DeleteChild(xmlBaseNode* child);

 protected:
  int m_nNodeType;
  phraseStringA m_strName;
};

class xmlText : public xmlBaseNode {
 public:
  xmlText() : xmlBaseNode(xmlNodeText) {}
  explicit xmlText(const char* text) : xmlBaseNode(xmlNodeText) { m_strName = text; }
};

class xmlComment : public xmlBaseNode {
 public:
  explicit xmlComment(const char* text) : xmlBaseNode(xmlNodeComment) { m_strName = text; }
};

// A node with attributes, kept in the order they were set.
class xmlAttributeNode : public xmlBaseNode {
 public:
  typedef QYX_ListHelper::chPairList_dynamic<xmlString, xmlString, 16> AttributeList;

  explicit xmlAttributeNode(int type) : xmlBaseNode(type) {}

  // The value of the attribute, empty when absent.
  xmlString GetAttributeValue(const char* name) const;
  bool HasAttribute(const char* name) const;
  // Sets (or adds) the attribute.
  void SetAttribute(const char* name, const char* value);
  const AttributeList& GetAttributes() const { return m_lsAttributes; }

 private:
  AttributeList m_lsAttributes;
};

class xmlElement : public xmlAttributeNode {
 public:
  explicit xmlElement(const char* name = "") : xmlAttributeNode(xmlNodeElement) { m_strName = name; }

  // The text of the element's single text child into out (non-zero), or 0
  // when the element has no children, another kind of child or several.
  int PeekValue(xmlString& out) const;
  // The single text child's text, empty otherwise.
  xmlString GetValue() const;

  // Sets the element's text: creates the text child when there is none, or
  // rewrites the single text child. 0 (tree unchanged) when the element has
  // any other children.
  int SetValue(const char* value);
};

// The root of a document; its children are the top-level nodes.
class xmlDocument : public xmlBaseNode {
 public:
  xmlDocument() : xmlBaseNode(xmlNodeDocument) {}
  ~xmlDocument() override;

  // Replaces the tree with the parsed text (size -1: up to the terminator);
  // non-zero when parsed. A text that does not parse leaves the tree empty.
  int ParseDocument(const char* text, int size = -1);

  // The tree as XML text, without a declaration.
  xmlString ExportToText() const;

  // The declaration read with the document ("" when there was none).
  const char* GetDeclaration() const { return m_strDeclaration; }
  void SetDeclaration(const char* declaration) { m_strDeclaration = declaration; }

  // Destroys every node of the tree.
  void ClearDocument();

 protected:
  xmlString m_strDeclaration;
};

}  // namespace QYX_FileHelper
