#pragma once
// Keys that open a directory or a browser page with one press: a local
// contact group (45), a remote XML phonebook (22), a hosted-directory source
// (46), the LDAP directory (38), the favourites page (90) and an XML browser
// URL (27). Pages open through the menu controller's page types; the
// browser through xmlbrowser_Enter. The three group keys take their label
// from the directory when the key file gives none, read again at every
// refresh. Their creators are registered with the factory by the library.
//
// Group and LDAP keys refuse a press during a call unless the dial screen is
// up; favourites and browser keys act in every call state.
#include <string>

#include "DssKey/dsskey_key.h"

// The three group keys read "label" and "selectedindex" (the number at the
// start of the text, 0 when there is none; a null element keeps -1) and fill
// the display record with type, index, selected index and the label: the
// configured one, else (with useDefaultLabel) the directory's name of the
// selected entry, else the marked default.

// Position in the local directory's group list ("All Contacts" first, the
// blacklist last); a negative "selectedindex" reads 0. Page 100.
class CDssKeyLocalGroup : public CDssKey {
 public:
  CDssKeyLocalGroup() : CDssKey(DT_LOCALGROUP) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // Opens the group; the key dialog closes only when the page opened.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  // The key modules hide keys on the blacklist group by it.
  int GetSelectedIndex() const { return m_iSelectedIndex; }

 private:
  int m_iSelectedIndex = -1;
};

// Remote-phonebook slot, 0-based; a negative "selectedindex" reads 0.
// Page 101.
class CDssKeyXMLGroup : public CDssKey {
 public:
  CDssKeyXMLGroup() : CDssKey(DT_XMLGROUP) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // Asks for the page, then closes the key dialog whatever the answer.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;

 private:
  int m_iSelectedIndex = -1;
};

// Position among the hosted-directory sources that have a name, 0-based; a
// negative "selectedindex" stays negative. Page 102.
class CDssKeyBSGroup : public CDssKey {
 public:
  CDssKeyBSGroup() : CDssKey(DT_BSGROUP) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // Closes the key dialog first, then asks for the page.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;

 private:
  int m_iSelectedIndex = -1;
};

// The LDAP directory (page 103) while LDAP is switched on.
class CDssKeyLDAP : public CDssKey {
 public:
  CDssKeyLDAP() : CDssKey(DT_LDAP) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // False with LDAP off or during a call (dial screen aside); the key
  // dialog closes only when the page opened.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
};

// The favourites page (105), in every call state.
class CDssKeyFavorites : public CDssKey {
 public:
  CDssKeyFavorites() : CDssKey(DT_FAVORITES) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // The key dialog closes only when the page opened.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
};

// An XML object's URL, handed to the browser as stored (never parsed here).
class CDssKeyXMLBrowser : public CDssKey {
 public:
  CDssKeyXMLBrowser() : CDssKey(DT_XMLBROWSER) {}
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override;
  // False for an empty URL; otherwise xmlbrowser_Enter(url, true) and true,
  // whatever the browser does with it (it may decline during a call). The
  // key dialog stays open.
  bool OnKeyPress() override;
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override;
  const std::string& GetValue() const { return m_strValue; }

 private:
  std::string m_strValue;
};
