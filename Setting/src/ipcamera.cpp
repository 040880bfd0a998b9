// IP cameras and video settings.
#include "Setting/ipcamera.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "Setting/setting_frame.h"
#include "kolbrin/kolbrin.h"
#include "qyx/file.h"
#include "qyx/trace.h"
#include "qyx/xmlinput.h"
#include "ressic/ressic.h"

namespace NS_SETTING {

namespace {

// Names that writeItem fills from the entry's own fields. A save copies an attribute of the
// original item only if its name is not listed here. The copying comes after the fields are set,
// so a field added to writeItem but not to this list would have its new value overwritten by the
// old one from the file.
const char* const kKnownAttributes[] = {"id_name",        "device_model",   "display_name",
                                        "phone_number",   "account",        "access_pin",
                                        "not_send_audio", "not_send_video", "full_screen"};

bool Known(const char* name) {
  for (const char* k : kKnownAttributes)
    if (std::strcmp(k, name) == 0) return true;
  return false;
}

// A missing attribute reads as an empty string. Attribute returns null for it, and a std::string
// must not be built from a null pointer.
std::string Text(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? std::string(v) : std::string();
}

// A missing attribute and text without a leading number both give 0, so "12" reads as 12 and "abc"
// as 0. Callers cannot tell a stored 0 from an absent value.
int Number(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? std::atoi(v) : 0;
}

}  // namespace

const char* IPCameraFilePath() { return "/config/data/ipcameradata.xml"; }

CIPCameraModel::CIPCameraModel() = default;
CIPCameraModel::~CIPCameraModel() = default;

void CIPCameraModel::MyInit() { MyLoadXmlFile(); }

// The save has to come first, because it reads m_entries, m_items and the document behind them.
// The raw pointers in m_items are then dropped before the document that owns their nodes.
void CIPCameraModel::MyFinal() {
  MySaveXmlFile();
  m_entries.clear();
  m_items.clear();
  m_pDoc.reset();
}

// Builds two parallel lists: m_entries[i] holds the data read from the element m_items[i]. A
// missing file, text that cannot be prepared, a parse error or a missing IPCamera root returns
// false before anything is added, so both lists are then empty.
bool CIPCameraModel::MyLoadXmlFile() {
  m_entries.clear();
  m_items.clear();
  m_pDoc.reset();
  if (!QYX_MiscHelper::pathFileExist(IPCameraFilePath())) return false;
  std::string text = QYX_FileHelper::qyxDumpTextFileA(IPCameraFilePath());
  if (!qyx::PrepareXmlText(&text, IPCameraFilePath())) return false;
  std::unique_ptr<TiXmlDocument> doc(new TiXmlDocument());
  doc->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (doc->Error()) return false;
  const TiXmlElement* root = doc->FirstChildElement("IPCamera");
  if (root == nullptr) return false;
  // Visits only the direct children named item. Other nodes get no entry, but they stay in the
  // document and MySaveXmlFile copies them from there.
  for (const TiXmlElement* e = root->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
    std::unique_ptr<IPCameraData> entry(new IPCameraData());
    entry->m_strIdName = Text(e, "id_name");
    entry->m_strDisplayName = Text(e, "display_name");
    entry->m_strPhoneNumber = Text(e, "phone_number");
    entry->m_strAccessPin = Text(e, "access_pin");
    entry->m_nDeviceModel = Number(e, "device_model");
    entry->m_nAccount = Number(e, "account");
    // Only the number 1 switches a flag on; a missing attribute, 0 or 2 reads as false. The save
    // writes flags back as 1 or 0.
    entry->m_bFullScreen = Number(e, "full_screen") == 1;
    entry->m_bNotSendAudio = Number(e, "not_send_audio") == 1;
    entry->m_bNotSendVideo = Number(e, "not_send_video") == 1;
    // These two pushes must stay together, since the save relies on equal indexes in both lists.
    m_entries.push_back(std::move(entry));
    m_items.push_back(e);
  }
  // Moving the unique_ptr hands over ownership without moving the document itself, so the element
  // pointers in m_items stay valid. They live only as long as m_pDoc does.
  m_pDoc = std::move(doc);
  return true;
}

// Writes a new document from m_entries and merges in what the loaded one holds besides the known
// fields: root attributes, unknown item attributes, children of items and root nodes that are not
// items. m_pDoc is only read, so it can serve later saves as well.
bool CIPCameraModel::MySaveXmlFile() {
  TiXmlDocument out;
  out.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement("IPCamera");
  // LinkEndChild takes ownership, so out frees the whole tree at the end and root stays usable
  // until then.
  out.LinkEndChild(root);
  // The original is the element the entry was loaded from, or null when there is none to merge
  // from.
  auto writeItem = [root](const IPCameraData& d, const TiXmlElement* original) {
    TiXmlElement* item = new TiXmlElement("item");
    item->SetAttribute("id_name", d.m_strIdName);
    item->SetAttribute("device_model", d.m_nDeviceModel);
    item->SetAttribute("display_name", d.m_strDisplayName);
    item->SetAttribute("phone_number", d.m_strPhoneNumber);
    item->SetAttribute("account", d.m_nAccount);
    item->SetAttribute("access_pin", d.m_strAccessPin);
    item->SetAttribute("not_send_audio", d.m_bNotSendAudio ? 1 : 0);
    item->SetAttribute("not_send_video", d.m_bNotSendVideo ? 1 : 0);
    item->SetAttribute("full_screen", d.m_bFullScreen ? 1 : 0);
    if (original != nullptr) {
      // With an original item holding id_name="IPCamera1" and note="x", id_name comes from the
      // entry and note is carried over unchanged.
      for (const TiXmlAttribute* a = original->FirstAttribute(); a; a = a->Next())
        if (!Known(a->Name())) item->SetAttribute(a->Name(), a->Value());
      // The nodes belong to m_pDoc, so copies are linked; linking the originals would give them
      // two owners.
      for (const TiXmlNode* c = original->FirstChild(); c; c = c->NextSibling())
        item->LinkEndChild(c->Clone());
    }
    root->LinkEndChild(item);
  };
  // Index of the first entry not yet written, shared by the walk over the old nodes and the loop
  // after it.
  std::size_t next = 0;
  const TiXmlElement* oldRoot = m_pDoc ? m_pDoc->FirstChildElement("IPCamera") : nullptr;
  if (oldRoot != nullptr) {
    for (const TiXmlAttribute* a = oldRoot->FirstAttribute(); a; a = a->Next())
      root->SetAttribute(a->Name(), a->Value());
    // Items in list order where the file had its items; other nodes as read.
    for (const TiXmlNode* c = oldRoot->FirstChild(); c; c = c->NextSibling()) {
      const TiXmlElement* e = c->ToElement();
      // The bound is tested before m_items[next] is read. Comparing pointers ties each entry to
      // its own element, not to an equal-looking one. An item that matches no entry falls through
      // both branches and is left out.
      if (e != nullptr && std::strcmp(e->Value(), "item") == 0 && next < m_entries.size() &&
          m_items[next] == e) {
        writeItem(*m_entries[next], e);
        ++next;
      } else if (e == nullptr || std::strcmp(e->Value(), "item") != 0) {
        // Reached by comments, text and elements with other names, which keep their place between
        // the items.
        root->LinkEndChild(c->Clone());
      }
    }
  }
  // Writes the entries the walk did not reach, which is all of them when no document was loaded.
  for (; next < m_entries.size(); ++next) writeItem(*m_entries[next], nullptr);
  TiXmlPrinter printer;
  // The indent must be set before Accept, because the printer formats the text while it visits the
  // nodes.
  printer.SetIndent("\t");
  out.Accept(&printer);
  const std::string text = printer.Str();
  // The text includes each camera's access PIN, hence a mode that gives access to the owner only.
  const bool written = qyx::WriteFileAtomic(IPCameraFilePath(), text.data(), text.size(), 0600);
  if (!written) qyxTrace(1, "[IPCamera] cannot write the camera file");
  return written;
}

// Turns 3 into "IPCamera3". Click actions find an entry only through this name, so its id_name
// must have exactly this form.
std::string CIPCameraModel::MyId2Name(int n) const { return "IPCamera" + std::to_string(n); }

// The first entry wins if names repeat. The pointer still belongs to the model and dies when
// MyLoadXmlFile or MyFinal clears the list.
const IPCameraData* CIPCameraModel::GetDataByIDName(const std::string& name) const {
  for (const auto& e : m_entries)
    if (e->m_strIdName == name) return e.get();
  return nullptr;
}

IPCameraData* CIPCameraModel::GetDataByIDName(const std::string& name) {
  for (auto& e : m_entries)
    if (e->m_strIdName == name) return e.get();
  return nullptr;
}

// An action that yields 2 selects the entry "IPCamera2". The caller gets a copy, so its edits
// reach the model only through SetDataByClickAction. On false the data is left untouched.
bool CIPCameraModel::GetDataByClickAction(IPCameraData* data, const std::string& action) const {
  const int n = Ressic_ParseIdByClickAction(action, "setting_x");
  if (n < 0) return false;
  const IPCameraData* entry = GetDataByIDName(MyId2Name(n));
  if (entry == nullptr || data == nullptr) return false;
  *data = *entry;
  return true;
}

// Replaces the whole entry, m_strIdName included, so data should start from what
// GetDataByClickAction returned for the same action. Another id_name would make the entry
// unreachable through that action.
void CIPCameraModel::SetDataByClickAction(const IPCameraData& data, const std::string& action) {
  const int n = Ressic_ParseIdByClickAction(action, "setting_x");
  if (n < 0) return;
  IPCameraData* entry = GetDataByIDName(MyId2Name(n));
  if (entry == nullptr) return;
  *entry = data;
  // The entry was replaced in place and kept its index, so the save still pairs it with its
  // original element.
  MySaveXmlFile();
}

// A second call keeps the existing model and does not reload. The result of the load is not passed
// on, so a missing file still gives true, with an empty camera list.
bool CIPCameraController::MyInit() {
  if (m_pModel == nullptr) {
    m_pModel = new CIPCameraModel();
    m_pModel->MyInit();
  }
  return true;
}

// MyFinal writes the file and so must run before the delete. The null pointer makes later calls do
// nothing and lets MyInit build a new model.
void CIPCameraController::MyFinal() {
  if (m_pModel) m_pModel->MyFinal();
  delete m_pModel;
  m_pModel = nullptr;
}

bool CIPCameraController::GetIPCameraDataByClickAction(IPCameraData* data, const std::string& action) const {
  return m_pModel != nullptr && m_pModel->GetDataByClickAction(data, action);
}

void CIPCameraController::SetIPCameraDataByClickAction(const IPCameraData& data, const std::string& action) {
  if (m_pModel) m_pModel->SetDataByClickAction(data, action);
}

// ---- Video ------------------------------------------------------------------

namespace {

// The stored name is built from key and line, so one key such as "AccountBandwidth" serves every
// line. SetLineKey must build it the same way.
int LineKey(const char* key, int line) {
  return kolbrin_GetConfigInt(kolbrin_GetAccountConfigName(key, line));
}
void SetLineKey(const char* key, int line, int value) {
  kolbrin_SetConfigInt(kolbrin_GetAccountConfigName(key, line), value);
}

}  // namespace

void CVideoModel::GetTvData(VideoTVData* data) const {
  if (data == nullptr) return;
  const int output = kolbrin_GetConfigInt("AccountTvOutputSwitch");
  data->m_nOutputType = output == 0 ? 2 : output == 1 ? 1 : 0;
  const int format = kolbrin_GetConfigInt("AccountTvOutputFormat");
  if (format == 0)
    data->m_nOutputFormat = 2;
  else if (format == 1)
    data->m_nOutputFormat = 1;
}

void CVideoModel::SetTvOutputType(int value) {
  kolbrin_SetConfigInt("AccountTvOutputSwitch", value);
  NotifyValue(kVideoTvOutputType, value);
}

void CVideoModel::SetTvFormat(int value) {
  kolbrin_SetConfigInt("AccountTvOutputFormat", value);
  NotifyValue(kVideoTvOutputFormat, value);
}

int CVideoModel::GetPreferredCallTypeById(int line) const { return LineKey("AccountCallMode", line); }
void CVideoModel::SetPreferredCallTypeById(int line, int v) { SetLineKey("AccountCallMode", line, v); }
int CVideoModel::GetVideoFormatById(int line) const { return LineKey("AccountVideoFormat", line); }
void CVideoModel::SetVideoFormatById(int line, int v) { SetLineKey("AccountVideoFormat", line, v); }
int CVideoModel::GetBandwidthById(int line) const { return LineKey("AccountBandwidth", line); }
void CVideoModel::SetBandWidthById(int line, int v) { SetLineKey("AccountBandwidth", line, v); }
int CVideoModel::GetFrameRateById(int line) const { return LineKey("AccountFrameRate", line); }
void CVideoModel::SetFrameRateById(int line, int v) { SetLineKey("AccountFrameRate", line, v); }
bool CVideoModel::IsLocalVideoOpenById(int line) const {
  return StrictCheck(LineKey("AccountActiveCamera", line)) == 1;
}
void CVideoModel::SetLocalVideoStatusById(int line, bool on) {
  SetLineKey("AccountActiveCamera", line, on ? 1 : 0);
}

bool CVideoController::MyInit() {
  if (m_pModel == nullptr) m_pModel = new CVideoModel();
  return true;
}

void CVideoController::MyFinal() {
  delete m_pModel;
  m_pModel = nullptr;
}

bool CVideoController::GetTvData(VideoTVData* data) {
  if (data == nullptr || m_pModel == nullptr) return false;
  m_pModel->GetTvData(data);
  return true;
}

void CVideoController::SetTvData(const VideoTVData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetTvOutputType(data.m_nOutputType);
  m_pModel->SetTvFormat(data.m_nOutputFormat);
}

bool CVideoController::GetVideoData(VideoLineData* data, int line) const {
  if (data == nullptr || m_pModel == nullptr) return false;
  data->m_nCallType = m_pModel->GetPreferredCallTypeById(line);
  data->m_nVideoFormat = m_pModel->GetVideoFormatById(line);
  data->m_nBandwidth = m_pModel->GetBandwidthById(line);
  data->m_nFrameRate = m_pModel->GetFrameRateById(line);
  data->m_bLocalVideo = m_pModel->IsLocalVideoOpenById(line);
  return true;
}

// Makes one config write per field and sends no notification. Callers should fill every field, for
// instance with GetVideoData, because all five are overwritten.
void CVideoController::SetVideoData(int line, const VideoLineData& data) {
  if (m_pModel == nullptr) return;
  m_pModel->SetPreferredCallTypeById(line, data.m_nCallType);
  m_pModel->SetVideoFormatById(line, data.m_nVideoFormat);
  m_pModel->SetBandWidthById(line, data.m_nBandwidth);
  m_pModel->SetFrameRateById(line, data.m_nFrameRate);
  m_pModel->SetLocalVideoStatusById(line, data.m_bLocalVideo);
}

bool CVideoController::GetVideoDataByClickAction(VideoLineData* data, const std::string& action) const {
  if (data == nullptr || action.empty()) return false;
  const int line = Ressic_ParseIdByClickAction(action, "line_x");
  // Here -1 means that the action names no line; other results are passed on as the line.
  if (line == -1) return false;
  return GetVideoData(data, line);
}

void CVideoController::SetVideoDataByClickAction(const std::string& action, const VideoLineData& data) {
  if (action.empty()) return;
  const int line = Ressic_ParseIdByClickAction(action, "line_x");
  if (line == -1) return;
  SetVideoData(line, data);
}

bool CVideoController::GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const {
  if (list == nullptr || action.empty()) return false;
  // The qualifier is needed: the plain name would find this member, which takes the same
  // arguments, and it would call itself without end.
  return NS_SETTING::GetPageMenuListByClickAction(list, action);
}

std::string CVideoController::GetTitleByClickAction(const std::string& action) const {
  if (action.empty()) return std::string();
  return NS_SETTING::GetTitleByClickAction(action);
}

}  // namespace NS_SETTING
