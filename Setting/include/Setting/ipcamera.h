#pragma once
// IP cameras and video: the camera list of /config/data/ipcameradata.xml
// (entries found by their id name "IPCamera<n>"), the TV output and the
// per-line video settings. The camera file holds every camera's PIN: it is
// replaced atomically with mode 0600, and PINs go only to the page that edits
// them, never to a trace. GUI thread only.
#include <memory>
#include <string>
#include <vector>

#include "qyx/singleton.h"
#include "shared/menu/menu_records.h"

class TiXmlDocument;
class TiXmlElement;

namespace NS_SETTING {

struct IPCameraData {
  std::string m_strIdName;
  int m_nDeviceModel = -1;
  std::string m_strDisplayName;
  std::string m_strPhoneNumber;
  int m_nAccount = 0;
  std::string m_strAccessPin;
  bool m_bFullScreen = false;
  bool m_bNotSendVideo = false;
  bool m_bNotSendAudio = false;
  void Reset() { *this = IPCameraData(); }
};

const char* IPCameraFilePath();

class CIPCameraModel {
 public:
  CIPCameraModel();
  ~CIPCameraModel();
  CIPCameraModel(const CIPCameraModel&) = delete;
  CIPCameraModel& operator=(const CIPCameraModel&) = delete;

  // The entry named "IPCamera<n>" for the number of a "setting_x" action.
  bool GetDataByClickAction(IPCameraData* data, const std::string& action) const;
  // Copies the whole record (id name included) over that entry and writes
  // the file; nothing for an action without a number or no such entry.
  void SetDataByClickAction(const IPCameraData& data, const std::string& action);
  std::string MyId2Name(int n) const;
  const IPCameraData* GetDataByIDName(const std::string& name) const;
  IPCameraData* GetDataByIDName(const std::string& name);
  std::size_t Count() const { return m_entries.size(); }

  // Load the file / write it back and free the entries.
  void MyInit();
  void MyFinal();
  bool MyLoadXmlFile();
  // The list written anew (unknown attributes of an item and elements other
  // than "item" as they were read); true when the file was replaced.
  bool MySaveXmlFile();

 private:
  std::vector<std::unique_ptr<IPCameraData>> m_entries;
  // The file as read: the writer keeps what it does not know from it.
  std::unique_ptr<TiXmlDocument> m_pDoc;
  std::vector<const TiXmlElement*> m_items;  // the item element of each entry
};

class CIPCameraController {
 public:
  static CIPCameraController* GetInstance() { return qyx::Singleton<CIPCameraController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CIPCameraController>::Release(); }

  bool GetIPCameraDataByClickAction(IPCameraData* data, const std::string& action) const;
  void SetIPCameraDataByClickAction(const IPCameraData& data, const std::string& action);
  CIPCameraModel* Model() const { return m_pModel; }

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CIPCameraController>;
  CIPCameraController() = default;
  ~CIPCameraController() = default;

  CIPCameraModel* m_pModel = nullptr;
};

struct VideoTVData {
  int m_nOutputType = 0;
  int m_nOutputFormat = 0;
};

struct VideoLineData {
  int m_nCallType = 0;
  int m_nVideoFormat = 0;
  int m_nBandwidth = 0;
  int m_nFrameRate = 0;
  bool m_bLocalVideo = false;
};

constexpr unsigned int kVideoTvOutputType = 1416;
constexpr unsigned int kVideoTvOutputFormat = 1417;

class CVideoModel {
 public:
  // Stored output 0 reads 2, 1 reads 1, other 0; stored format 0 reads 2,
  // 1 reads 1, any other leaves the record's field.
  void GetTvData(VideoTVData* data) const;
  void SetTvOutputType(int value);
  void SetTvFormat(int value);
  int GetPreferredCallTypeById(int line) const;
  void SetPreferredCallTypeById(int line, int value);
  int GetVideoFormatById(int line) const;
  void SetVideoFormatById(int line, int value);
  int GetBandwidthById(int line) const;
  void SetBandWidthById(int line, int value);
  int GetFrameRateById(int line) const;
  void SetFrameRateById(int line, int value);
  bool IsLocalVideoOpenById(int line) const;
  void SetLocalVideoStatusById(int line, bool on);
};

class CVideoController {
 public:
  static CVideoController* GetInstance() { return qyx::Singleton<CVideoController>::Get(); }
  static void ReleaseInstance() { qyx::Singleton<CVideoController>::Release(); }

  bool GetTvData(VideoTVData* data);
  void SetTvData(const VideoTVData& data);
  bool GetVideoData(VideoLineData* data, int line) const;
  void SetVideoData(int line, const VideoLineData& data);
  // The line of a "line_x" action.
  bool GetVideoDataByClickAction(VideoLineData* data, const std::string& action) const;
  void SetVideoDataByClickAction(const std::string& action, const VideoLineData& data);

  bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const;
  std::string GetTitleByClickAction(const std::string& action) const;

  bool MyInit();
  void MyFinal();

 private:
  friend class qyx::Singleton<CVideoController>;
  CVideoController() = default;
  ~CVideoController() = default;

  CVideoModel* m_pModel = nullptr;
};

}  // namespace NS_SETTING
