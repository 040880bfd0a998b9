#pragma once
// The element classes' common framework. Every XML object becomes one
// element: CElementBase fixes how it is loaded from its root XML element;
// CElementHaveUIBase is the base of the objects that have a screen (text
// menu, text screen, input screen, directory, formatted text, image screen,
// status). It owns the soft keys, remembers the focused item, turns the
// window's user actions into soft-key handling and URI actions, and
// announces a newly shown element. The instruction objects (execute,
// configuration) derive from CElementBase directly, do their work in
// AfterCreate and delete themselves.
//
// Threads: the constructors and LoadFromXML run on a task-action worker
// inside the parse action and touch only the element itself; everything
// else runs on the GUI thread.
#include <string>

#include "qyx/xmltree.h"
#include "shared/xmlbrowser/xmlbrowser_types.h"

class CSoftkeyProcesser;

class CElementBase {
 public:
  CElementBase() = default;
  CElementBase(const CElementBase&) = delete;
  CElementBase& operator=(const CElementBase&) = delete;
  virtual ~CElementBase();

  XML_ELEMENT_TYPE GetType() const { return m_eType; }

  // Runs on the GUI thread once the element has been parsed.
  virtual int AfterCreate() = 0;
  // Runs before the element manager deletes the element, and for the
  // current element before the browser exits.
  virtual void BeforeDestroy() = 0;
  // Whether the beep plays when the element is shown (see ReadBeep).
  virtual bool IsNeedPlayBeep() = 0;
  // Null root: false. Otherwise SavePageAttribute, then DetectAndSave, whose
  // result is the result.
  virtual bool LoadFromXML(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip);
  // The number to dial for the item at that index; empty here.
  virtual std::string GetItemNumberByIndex(unsigned int index);
  // Reads the root's attributes and the title; never fails.
  virtual void SavePageAttribute(QYX_FileHelper::xmlElement* root) = 0;
  // Reads the content; on failure sets the tip (XB_TIP_NO_CONTENT when
  // nothing usable was found, XB_TIP_TOO_MANY_ITEMS over the class's item
  // limit, or a tip of the class) and returns false.
  virtual bool DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) = 0;

  // out = the element's attribute of that name (empty when absent); true
  // when the value is not empty. A null element: false, out unchanged.
  static bool DetectAttr(QYX_FileHelper::xmlElement* element, const char* name, std::string& out);
  // The parent's first child element of that name: out = its text (empty
  // unless it has one single text node) and true, also for an empty text;
  // no such child (or a null parent): false, out unchanged.
  static bool GetItemValue(QYX_FileHelper::xmlElement* parent, const char* name, std::string& out);
  // The root attribute "Beep": true unless it reads "no" (absent or empty
  // counts as on).
  static bool ReadBeep(QYX_FileHelper::xmlElement* root);
  // A URL beginning with "http" is followed (URI processor); any other shows
  // the tip XB_TIP_NOT_HTTP for 3000 ms.
  static void ProcessLegalURL(std::string& url);

 protected:
  // Each class constructor sets its own type.
  XML_ELEMENT_TYPE m_eType = XMT_NONE;
};

class CElementHaveUIBase : public CElementBase {
 public:
  CElementHaveUIBase() = default;
  ~CElementHaveUIBase() override;

  // Adds the element to the element manager (a Status object becomes the
  // status element, any other goes on top of the stack), redraws the window
  // when the manager says so, removes the shown tip, plays the beep when
  // asked and sends 0x88992308 (wParam = the type) to "app_Velmora"; 1.
  int AfterCreate() override;
  // False when DetectAndSave fails; otherwise the soft-key processor is made
  // and the soft keys are loaded from the root; true.
  bool LoadFromXML(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) override;

  // The element's view record, refreshed; owned by the element and valid as
  // long as it.
  virtual void* GetUIData() = 0;
  // A user action; true when the element acted. exitWnd is set when the
  // element stack has become empty; update is cleared when the window must
  // not be redrawn. Classes handle their own actions first and call this for
  // the rest: XB_ACTION_URI and XB_ACTION_SOFTKEY (data an XBActionData),
  // XB_ACTION_EXIT (the element deletes itself: it no longer exists when
  // this returns true), XB_ACTION_FOCUS (data an int: the focused index,
  // update cleared, false).
  virtual bool OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update);
  // May add item data to a URI before it is followed; nothing here.
  virtual void UpdateURI(std::string& uri, int index);
  // The class's handling of the soft keys Select, Dial, Submit, Previous and
  // Next for the item at index.
  virtual bool ProcessSoftkey(XB_SOFTKEY_TYPE type, int index, bool& update) = 0;
  // Fills the class's default soft keys (CSoftkeyProcesser::FillSoftKeyMap).
  virtual bool LoadDefaultSoftKey() = 0;

  // XB_ACTION_URI: UpdateURI, then the URI processor; true.
  // XB_ACTION_SOFTKEY: Step2ProcessSoftkey.
  bool BeginProcessSoftkey(XB_ATCION_TYPE action, std::string uri, int index, bool& exitWnd, bool& update);
  // One soft key by the type of its URI: Exit deletes the element (true when
  // it was on the stack); Select..Next go to ProcessSoftkey; More turns the
  // page and redraws the keys; the editing keys are the window's; any other
  // URI is followed. False except for a deleting Exit.
  bool Step2ProcessSoftkey(const std::string& uri, int index, bool& exitWnd, bool& update);
  XB_SOFTKEY_TYPE GetSoftkeyType(const std::string& uri);
  // The document's soft keys (or the defaults) into the processor.
  void LoadSoftKey(QYX_FileHelper::xmlElement* root);
  // Appends "?selection=" (or "&selection=" when the URI holds a "?") and
  // the selection percent-encoded (every byte but A-Z a-z 0-9 - . _ ~);
  // nothing for an empty selection.
  static void AddSelectionToURI(std::string& uri, const std::string& selection);

  // The processor (null until the soft keys are loaded).
  CSoftkeyProcesser* GetSoftkeyProcesser() const { return m_pSoftkeyProcesser; }
  // The focused item index, -1 until the first focus action.
  int GetFocusIndex() const { return m_iFocusIndex; }

 protected:
  // The four default soft keys of a class's LoadDefaultSoftKey, left to
  // right; false while there is no processor.
  bool FillDefaultSoftKeys(XB_SOFTKEY_TYPE key1, XB_SOFTKEY_TYPE key2, XB_SOFTKEY_TYPE key3,
                           XB_SOFTKEY_TYPE key4);

  CSoftkeyProcesser* m_pSoftkeyProcesser = nullptr;
  int m_iFocusIndex = -1;
};
