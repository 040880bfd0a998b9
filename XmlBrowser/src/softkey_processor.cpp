/*
 * Keeps a screen's soft keys in a map ordered by index and cuts them into pages for display.
 * LoadSoftKey() fills the map from the document or, failing that, asks the owner for its defaults,
 * which FillSoftKeyMap() can add without replacing a key. GetCurrentSoftkey() copies the current
 * page into a member array, with a More key in the last place when there are several pages, and
 * IncreaseSoftkeyPage() moves on. Two tables indexed by key type give labels and built-in URIs, so
 * their order must follow the enumeration.
 */
#include "XmlBrowser/softkey_processor.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

#include "XmlBrowser/element_base.h"

namespace {

// The built-in URIs by type, ended by the empty entry of the empty key.
const char* const kSoftkeyURI[] = {
    "SoftKey:Exit",      "SoftKey:Select",    "SoftKey:Dial",       "SoftKey:Submit",
    "SoftKey:Previous",  "SoftKey:Next",      "SoftKey:More",       "SoftKey:Dot",
    "SoftKey:BackSpace", "SoftKey:NextSpace", "SoftKey:ChangeMode", "",
};
const int kSoftkeyURICount = static_cast<int>(sizeof kSoftkeyURI / sizeof kSoftkeyURI[0]);

// The labels by type, 0 to 12.
const char* const kSoftkeyLabel[] = {
    "Exit",   "Select",    "Dial",      "Submit", "Previous", "Next",     "More",
    "Dot(.)", "Backspace", "Nextspace", "",       "",         "Function",
};

const int kMaxSoftkeyIndex = 6;

// A decimal "index": leading digits (an optional sign first); 0 when there
// are none. Large values saturate instead of overflowing.
int ReadIndex(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // The clamp runs after each digit, so value cannot pass 100000 * 10 + 9 and fits a 32-bit
    // long. "12ab" gives 12, "-3" gives -3 and "abc" gives 0.
    if (value > 100000) value = 100000;
  }
  return static_cast<int>(negative ? -value : value);
}

std::string ChildText(QYX_FileHelper::xmlElement* parent, const char* name) {
  std::string text;
  CElementBase::GetItemValue(parent, name, text);
  return text;
}

}  // namespace

CSoftkeyProcesser::CSoftkeyProcesser(CElementHaveUIBase* owner) : m_pOwner(owner) {}

bool CSoftkeyProcesser::CheckSoftKey(QYX_FileHelper::xmlElement* key) {
  if (key == nullptr) return false;
  // An index without digits reads as 0, so such a key competes for index 0.
  const int index = ReadIndex(static_cast<const char*>(key->GetAttributeValue("index")));
  if (index < 0 || index > kMaxSoftkeyIndex) return false;
  return key->FindChildElement("Label") != nullptr && key->FindChildElement("URI") != nullptr;
}

void CSoftkeyProcesser::LoadSoftKey(QYX_FileHelper::xmlElement* root) {
  if (root == nullptr) return;
  if (m_pOwner != nullptr && m_pOwner->GetType() == XMT_INPUTSCREEN) {
    // The input screen chooses its keys by the focused field.
    m_pOwner->LoadDefaultSoftKey();
    return;
  }
  // From the first "SoftKey" on, every following sibling element counts,
  // whatever its name; the first key of an index wins.
  for (QYX_FileHelper::xmlElement* key = root->FindChildElement("SoftKey"); key != nullptr;
       key = key->GetNextSiblingElement()) {
    if (!CheckSoftKey(key)) continue;
    const int index = ReadIndex(static_cast<const char*>(key->GetAttributeValue("index")));
    if (m_mapSoftkey.count(index) != 0) continue;
    SoftkeyParam param;
    param.strLabel = ChildText(key, "Label");
    param.strURI = ChildText(key, "URI");
    m_mapSoftkey[index] = param;
  }
  // Defaults come in only while the map is still empty; one accepted key in the document keeps
  // them all out.
  if (m_mapSoftkey.empty() && m_pOwner != nullptr) m_pOwner->LoadDefaultSoftKey();
}

int CSoftkeyProcesser::GetSoftkeyPage() const {
  const int count = GetSoftkeyCount();
  if (count <= XB_SHOWN_SOFTKEYS) return 1;
  // Three keys fit beside More, so this rounds up: 7 keys give (7 + 2) / 3 = 3 pages, the last
  // holding one.
  return (count + 2) / 3;
}

SoftkeyParam* CSoftkeyProcesser::GetCurrentSoftkey() {
  const int pages = GetSoftkeyPage();
  // The map may have shrunk since the page was chosen; start over instead of showing a blank page.
  if (m_iPage >= pages) m_iPage = 0;
  if (pages == 1) {
    for (int p = 0; p < XB_SHOWN_SOFTKEYS; ++p) m_arrShown[p] = GetSoftkeyByIndex(p);
  } else {
    for (int p = 0; p < XB_SHOWN_SOFTKEYS - 1; ++p) m_arrShown[p] = GetSoftkeyByIndex(3 * m_iPage + p);
    SetSoftkeyByType(XB_SOFTKEY_MORE, m_arrShown[XB_SHOWN_SOFTKEYS - 1]);
  }
  // The array belongs to this object and is overwritten by the next call.
  return m_arrShown;
}

bool CSoftkeyProcesser::IncreaseSoftkeyPage() {
  const int pages = GetSoftkeyPage();
  if (pages <= 1) return false;
  m_iPage = (m_iPage + 1) % pages;
  return true;
}

SoftkeyParam CSoftkeyProcesser::GetSoftkeyByIndex(int i) const {
  // i is a position in index order, not the index itself: with keys 1 and 4, position 1 is key 4.
  // A position past the end gives a blank key, which fills the unused places.
  if (i < 0 || i >= GetSoftkeyCount()) return SoftkeyParam();
  auto it = m_mapSoftkey.begin();
  std::advance(it, i);
  return it->second;
}

void CSoftkeyProcesser::SetSoftkeyByType(XB_SOFTKEY_TYPE type, SoftkeyParam& key) {
  if (type < XB_SOFTKEY_EXIT || type > XB_SOFTKEY_URI) return;
  key.strLabel = kSoftkeyLabel[type];
  // A URI key has no built-in address, so only its label is set and key.strURI stays as it was.
  if (type != XB_SOFTKEY_URI) key.strURI = GetURIByType(type);
}

void CSoftkeyProcesser::FillSoftKeyMap(int index, XB_SOFTKEY_TYPE type) {
  if (m_mapSoftkey.count(index) != 0) return;
  SoftkeyParam key;
  SetSoftkeyByType(type, key);
  m_mapSoftkey[index] = key;
}

void CSoftkeyProcesser::ClearSoftkeyMap() {
  m_mapSoftkey.clear();
  m_iPage = 0;
}

XB_SOFTKEY_TYPE CSoftkeyProcesser::GetTypeByURI(const std::string& uri) {
  if (uri.empty()) return XB_SOFTKEY_EMPTY;
  for (int type = 0; type < kSoftkeyURICount && kSoftkeyURI[type][0] != '\0'; ++type)
    if (uri == kSoftkeyURI[type]) return static_cast<XB_SOFTKEY_TYPE>(type);
  return XB_SOFTKEY_URI;
}

std::string CSoftkeyProcesser::GetURIByType(XB_SOFTKEY_TYPE type) {
  if (type < 0 || type >= kSoftkeyURICount) return std::string();
  return kSoftkeyURI[type];
}

// Only the count is checked; the order of the labels must be kept by hand.
static_assert(sizeof kSoftkeyLabel / sizeof kSoftkeyLabel[0] == XB_SOFTKEY_URI + 1, "a label per type");
