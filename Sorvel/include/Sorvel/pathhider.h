#pragma once
// Hidden paths: configuration values and contact files store a file of the
// fixed media folders as a tag naming the storage area followed by the file
// name ("Config:ring1.wav"); the path hider translates between that form and
// the real (logical) path, per kind of file.
#include <map>
#include <set>
#include <string>

#include "qyx/singleton.h"

// Kind of file, passed as a plain int. Any other value means no translation.
typedef int PHFileType;
enum {
  PH_FILE_CONTACT_IMAGE = 1,
  PH_FILE_PHOTO = 2,
  PH_FILE_RING = 3,
  PH_FILE_WALLPAPER = 4,
};

namespace NS_CU {

class CPathHider {
 public:
  static CPathHider& GetInstance();
  static void ReleaseInstance();

  // Hidden to real. The caller's string is changed in place and a copy of the
  // result is returned. A path that cannot be translated comes back unchanged;
  // so does a hidden path whose rest would leave the tag's folder (a ".."
  // name or any "/").
  std::string ToReal(std::string& path, int kind) const;
  // Real to hidden, in the same manner. Only a file directly in one of the
  // folders of its kind is translated.
  std::string ToHide(std::string& path, int kind) const;

 private:
  friend class qyx::Singleton<CPathHider>;
  CPathHider();
  ~CPathHider() = default;
  CPathHider(const CPathHider&) = delete;
  CPathHider& operator=(const CPathHider&) = delete;

  std::map<std::string, std::string> m_mapHide;  // tag + "__" + kind -> folder
  std::map<std::string, std::string> m_mapReal;  // folder + "__" + kind -> tag
  std::set<std::string> m_setTag;
};

}  // namespace NS_CU

std::string Sorvel_Hide2Real(std::string& path, PHFileType type);
std::string Sorvel_Real2Hide(std::string& path, PHFileType type);
