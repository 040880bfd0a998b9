#pragma once
// The Configuration object (documents whose root element name ends in
// "Configuration"): a server's changes to the programmable keys. It has no
// screen: AfterCreate edits the two key files (/config/data/linekey.xml and
// /config/data/memkey.xml) with TinyXML, exports them to the key INI file,
// announces the change with two 0x10007 broadcasts, and deletes itself.
//
// A key file whose root element is not "dsskey" is refused and left as it
// is; every save is atomic (a cut save leaves the old file); the export and
// the broadcasts follow whenever any file was saved.
//
// Threads: loaded on the parse worker (the element's own data only);
// AfterCreate runs on the GUI thread.
#include <list>
#include <string>

#include "XmlBrowser/element_base.h"

class TiXmlElement;

struct ConfigAttr {
  bool bBeep = true;
};

// One change: which key (section), which attribute (parameter), the value.
struct ConfigItem {
  std::string strSection;
  std::string strParameter;
  std::string strValue;
};

// One key file and its changes in document order.
struct PathItem {
  std::string strPath;  // logical
  std::list<ConfigItem*> listItems;
};

class CElementConfig : public CElementBase {
 public:
  static constexpr std::size_t kMaxItems = 1000;

  CElementConfig();
  ~CElementConfig() override;

  // ModifyConfig, the shown tip removed, the beep unless the document says
  // "no", 0x88992308 (wParam 7) to "app_Velmora"; the object deletes
  // itself; 1.
  int AfterCreate() override;
  void BeforeDestroy() override {}
  bool IsNeedPlayBeep() override { return m_attr.bBeep; }
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // The "Path" children naming an existing key file ("MemKey", "LineKey")
  // and their items; more than 1000 items in all: XB_TIP_NO_CONTENT and
  // nothing is written.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;

  // Applies every file's changes in order; a file that cannot be loaded
  // stops the edit there. True when any file was saved (then exported and
  // announced).
  bool ModifyConfig();
  // One change on a "dsskey" root element.
  static void ModifyDsskeyItem(TiXmlElement* root, const std::string& section, const std::string& parameter,
                               const std::string& value);

  // The key file of a "config" name; empty when unknown.
  static std::string GetFilePath(const std::string& name);
  // The key-type code of a name; 0 when unknown.
  static int TransformDsskeyType(const std::string& name);
  // An item text into section, parameter and value (see the source).
  static void ScanConfig(const std::string& text, ConfigItem& item);
  // Leading and trailing blanks (only ' ') removed.
  static std::string TrimString(const std::string& text);
  static std::string Myitoa(int value) { return std::to_string(value); }

  std::size_t SumOfConfigItem() const;
  const std::list<PathItem*>& GetPathItems() const { return m_listPaths; }

 private:
  PathItem* GetPathItemByPath(const std::string& path);
  void Clear();

  ConfigAttr m_attr;
  std::list<PathItem*> m_listPaths;
};
