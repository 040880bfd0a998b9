#pragma once
// The ImageScreen object (documents whose root element name ends in
// "ImageScreen"): a picture fetched from a URL. AfterCreate starts the
// download of the first picture and stacks the element; the browser's
// download receiver lets the window draw it and only then beeps and
// announces the element (0x88992308 with wParam 9).
//
// The picture is stored under a name the browser makes in its private
// folder, never one taken from the URL, and the element deletes only the
// files it made.
//
// Threads: loaded on the parse worker (the element's own data only); used on
// the GUI thread afterwards.
#include <list>
#include <string>
#include <vector>

#include "XmlBrowser/element_base.h"

struct ImageAttr {
  bool bBeep = true;
  std::string strCancelAction;
  std::string strDoneAction;
  int iTimeout = 45;  // seconds
  bool bLockIn = false;
  int iMode = 1;  // 2 "fullscreen", else 1
};

struct ImageItem {
  int iVerticalAlign = 1;    // "top" 0, "bottom" 2, else 1
  int iHorizontalAlign = 1;  // "left" 0, "right" 2, else 1
  std::string strURL;
  std::string strLocalPath;  // logical; set when its download starts
};

// What the window reads; everything stays owned by the element.
struct XBImageScreenData {
  const ImageAttr* pAttr = nullptr;
  const std::list<ImageItem*>* pItems = nullptr;
  SoftkeyParam* pSoftkey = nullptr;  // XB_SHOWN_SOFTKEYS keys shown now
};

class CElementImageScreen : public CElementHaveUIBase {
 public:
  CElementImageScreen();
  ~CElementImageScreen() override;

  // DownloadImage, then onto the element stack; 1. The redraw, the beep and
  // the announcement wait for the picture.
  int AfterCreate() override;
  // Deletes the regular files this element made.
  void BeforeDestroy() override;
  bool IsNeedPlayBeep() override { return m_attr.bBeep; }
  void SavePageAttribute(QYX_FileHelper::xmlElement* root) override;
  // Every "Image" child (its text the URL); a null or childless root:
  // XB_TIP_NO_CONTENT.
  bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;
  void* GetUIData() override;
  // XB_ACTION_SELECT follows the done action (only http or https; any other
  // shows XB_TIP_NOT_HTTP) without a redraw; true. The rest as the base.
  bool OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) override;
  // Clears update; nothing else.
  bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) override;
  // Three empty keys, Exit.
  bool LoadDefaultSoftKey() override;

  // Only the first item is fetched, to a new name in the browser's private
  // folder (the URL's file-name extension kept when it is 1 to 5 letters
  // or digits).
  void DownloadImage();
  // The extension the local name keeps ("" when the URL's is unusable).
  static std::string GetImageExtension(const std::string& url);

  static int GetVerticalAlign(const std::string& name);
  static int GetHorizontalAlign(const std::string& name);
  static int GetImageMode(const std::string& name);

  bool IsFullScreen() const { return m_attr.iMode == 2; }
  const ImageAttr& GetAttr() const { return m_attr; }
  const std::list<ImageItem*>& GetItems() const { return m_listItems; }

 private:
  void Clear();

  ImageAttr m_attr;
  std::list<ImageItem*> m_listItems;
  XBImageScreenData m_data;
  std::vector<std::string> m_vecMadeFiles;  // logical paths
};
