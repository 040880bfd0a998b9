// The FormattedTextScreen object.
#include "XmlBrowser/element_formatted_text.h"

#include <cstdlib>
#include <cstring>

#include "XmlBrowser/softkey_processor.h"

namespace {

// The null test lets the loops of DetectAndSave use this as their only end condition: the end of
// the siblings and a different name both stop them.
bool IsNamed(QYX_FileHelper::xmlElement* element, const char* name) {
  return element != nullptr && std::strcmp(element->GetName(), name) == 0;
}

// GetLineColor compares names exactly, so "red" gives 2, while "Red" or a name outside the table
// gives 0.
const struct {
  const char* name;
  int code;
} kColors[] = {{"black", 1},      {"red", 2},           {"green", 3},       {"brown", 4},
               {"blue", 5},       {"magenta", 6},       {"cyan", 7},        {"lightgray", 8},
               {"darkgray", 9},   {"lightred", 10},     {"lightgreen", 11}, {"yellow", 12},
               {"lightblue", 13}, {"lightmagenta", 14}, {"lightcyan", 15}};

}  // namespace

CElementFormattedText::CElementFormattedText() { m_eType = XMT_FORMATTEDTEXTSCREEN; }

CElementFormattedText::~CElementFormattedText() { Clear(); }

void CElementFormattedText::Clear() {
  // Pointers to the three lists are needed here: with copies the lines would be deleted but the
  // members would keep dangling pointers.
  for (std::list<LineData*>* list : {&m_listHeader, &m_listScroll, &m_listFooter}) {
    for (LineData* line : *list) delete line;
    list->clear();
  }
}

// Any name other than these three, including an empty one, gives size 1.
int CElementFormattedText::GetLineSize(const std::string& name) {
  if (name == "small") return 0;
  if (name == "double") return 2;
  if (name == "large") return 3;
  return 1;
}

// Anything but "center" and "right" counts as 0.
int CElementFormattedText::GetLineAlign(const std::string& name) {
  if (name == "center") return 1;
  if (name == "right") return 2;
  return 0;
}

int CElementFormattedText::GetLineColor(const std::string& name) {
  for (const auto& c : kColors)
    if (name == c.name) return c.code;
  return 0;
}

// "30" gives 30, a negative number such as "-5" gives 45, and text without leading digits gives 0,
// because strtol then returns 0. Where long is no wider than int, strtol itself already stops at
// the largest value.
int CElementFormattedText::ParseTimeout(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 0) return 45;
  // Beyond an int the value is kept at the largest one.
  return value > 0x7fffffffL ? 0x7fffffff : static_cast<int>(value);
}

// Starts from fresh defaults so that nothing of an earlier document remains. A missing or empty
// Timeout keeps the default, and LockIn needs exactly "yes".
void CElementFormattedText::SavePageAttribute(QYX_FileHelper::xmlElement* root) {
  m_attr = FormattedTextAttr();
  if (root == nullptr) return;
  std::string value;
  m_attr.bBeep = ReadBeep(root);
  DetectAttr(root, "cancelAction", m_attr.strCancelAction);
  DetectAttr(root, "doneAction", m_attr.strDoneAction);
  if (DetectAttr(root, "Timeout", value)) m_attr.iTimeout = ParseTimeout(value);
  m_attr.bLockIn = DetectAttr(root, "LockIn", value) && value == "yes";
}

// The caller owns the new line; DetectAndSave puts it straight into a list that Clear empties.
// Attributes that are missing or empty keep the LineData defaults.
LineData* CElementFormattedText::GetLineData(QYX_FileHelper::xmlElement* element) {
  LineData* line = new LineData();
  std::string value;
  if (DetectAttr(element, "Size", value)) line->iSize = GetLineSize(value);
  if (DetectAttr(element, "Align", value)) line->iAlign = GetLineAlign(value);
  if (DetectAttr(element, "Color", value)) line->iColor = GetLineColor(value);
  const QYX_FileHelper::xmlString text = element->GetValue();
  line->strText = static_cast<const char*>(text);
  return line;
}

bool CElementFormattedText::DetectAndSave(QYX_FileHelper::xmlElement* root, XB_TIP_TYPE& tip) {
  Clear();
  QYX_FileHelper::xmlElement* child = root != nullptr ? root->GetFirstChildElement() : nullptr;
  if (child == nullptr) {
    tip = XB_TIP_NO_CONTENT;
    return false;
  }
  // One child pointer passes through three loops, so order decides the region: Line, Line, Scroll,
  // Line gives two header lines, the lines inside Scroll, and one footer line. Without a Scroll
  // all leading lines are header. An element with another name ends the reading, and what follows
  // it is ignored.
  for (; IsNamed(child, "Line"); child = child->GetNextSiblingElement())
    m_listHeader.push_back(GetLineData(child));
  // Several Scroll elements in a row add to the same scroll list.
  for (; IsNamed(child, "Scroll"); child = child->GetNextSiblingElement()) {
    for (QYX_FileHelper::xmlElement* line = child->GetFirstChildElement(); IsNamed(line, "Line");
         line = line->GetNextSiblingElement())
      m_listScroll.push_back(GetLineData(line));
  }
  for (; IsNamed(child, "Line"); child = child->GetNextSiblingElement())
    m_listFooter.push_back(GetLineData(child));
  return true;
}

// Gives the window pointers into this element, not copies, so they end with the element and change
// with a new load.
void* CElementFormattedText::GetUIData() {
  m_data.pAttr = &m_attr;
  m_data.pHeader = &m_listHeader;
  m_data.pScroll = &m_listScroll;
  m_data.pFooter = &m_listFooter;
  m_data.pSoftkey = m_pSoftkeyProcesser != nullptr ? m_pSoftkeyProcesser->GetCurrentSoftkey() : nullptr;
  return &m_data;
}

// Selecting means done: the doneAction URL is followed and the action counts as handled. With no
// doneAction the empty URL leads to the error message in ProcessLegalURL.
bool CElementFormattedText::OnAction(XB_ATCION_TYPE action, void* data, bool& exitWnd, bool& update) {
  if (action != XB_ACTION_SELECT) return CElementHaveUIBase::OnAction(action, data, exitWnd, update);
  update = false;
  std::string url = m_attr.strDoneAction;
  ProcessLegalURL(url);
  return true;
}

bool CElementFormattedText::ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool& update) {
  update = false;
  return false;
}

// Only the fourth key is used, for exit.
bool CElementFormattedText::LoadDefaultSoftKey() {
  return FillDefaultSoftKeys(XB_SOFTKEY_EMPTY, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EMPTY, XB_SOFTKEY_EXIT);
}
