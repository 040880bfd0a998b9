/*
 * Translates phone file paths between a tagged form such as Config:ring.wav and the real folder,
 * separately for each file kind. One table feeds a lookup map for each direction when the
 * singleton is built, and the translations only read them afterwards. The Sorvel_ functions check
 * the type first, then hand over. A path that cannot be translated comes back unchanged.
 */
#include "Sorvel/pathhider.h"

#include "sorvel_util.h"

namespace NS_CU {
namespace {

struct HideRow {
  int kind;
  const char* tag;
  const char* folder;
};

const HideRow kHideTable[] = {
    {1, "Resource:", "/phone/resource/sysdata/contact-image/"},
    {1, "Booked:", "/phone/resource/vardata/contact-image/"},
    {1, "Config:", "/data/userdata/contact-image/"},
    {1, "Default:", "/phone/resource/default/"},
    {2, "Resource:", "/phone/resource/sysdata/ePhoto/"},
    {2, "Booked:", "/phone/resource/vardata/ePhoto/"},
    {2, "Config:", "/data/userdata/ePhoto/"},
    {3, "Resource:", "/phone/resource/sysdata/sound/"},
    {3, "Booked:", "/phone/resource/vardata/sound/"},
    {3, "Config:", "/data/userdata/sound/"},
    {3, "Default:", "/phone/resource/sys-res/sound/"},
    {4, "Resource:", "/phone/resource/sysdata/wallpaper/"},
    {4, "Booked:", "/phone/resource/vardata/wallpaper/"},
    {4, "Config:", "/data/userdata/wallpaper/"},
    {4, "Default:", "/phone/resource/sys-res/image/"},
};

// Joins text and kind into one map key, so Config: with kind 3 becomes Config:__3. A single
// character holds the kind, so it must stay within 0 to 9.
std::string KindKey(const std::string& text, int kind) { return text + "__" + static_cast<char>('0' + kind); }

}  // namespace

CPathHider& CPathHider::GetInstance() { return *qyx::Singleton<CPathHider>::Get(); }

void CPathHider::ReleaseInstance() { qyx::Singleton<CPathHider>::Release(); }

CPathHider::CPathHider() {
  for (const HideRow& row : kHideTable) {
    m_mapHide[KindKey(row.tag, row.kind)] = row.folder;
    m_mapReal[KindKey(row.folder, row.kind)] = row.tag;
    m_setTag.insert(row.tag);
  }
}

// Rewrites path in place and also returns it. With kind 3, Config:ring.wav becomes
// /data/userdata/sound/ring.wav.
std::string CPathHider::ToReal(std::string& path, int kind) const {
  for (const std::string& tag : m_setTag) {
    if (tag.size() > path.size() || path.compare(0, tag.size(), tag) != 0) continue;
    // Only a name directly in the tag's folder is translated: a rest that
    // names another folder ("/" anywhere) or the parent ("..") stays hidden.
    std::string rest = path.substr(tag.size());
    if (rest == ".." || rest.find('/') != std::string::npos) return path;
    auto it = m_mapHide.find(KindKey(tag, kind));
    // A tag may be known but not for this kind: kind 2 has no Default: row, so such a path stays
    // as it is.
    if (it == m_mapHide.end()) return path;
    path = util::TranslateLeading(path, tag, it->second);
    return path;
  }
  return path;
}

std::string CPathHider::ToHide(std::string& path, int kind) const {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  // The folder keeps its closing slash to match the table, and must match whole:
  // /data/userdata/sound/sub/a.wav looks up /data/userdata/sound/sub/ and stays unchanged.
  std::string folder = path.substr(0, slash + 1);
  auto it = m_mapReal.find(KindKey(folder, kind));
  if (it == m_mapReal.end()) return path;
  path = util::TranslateLeading(path, folder, it->second);
  return path;
}

}  // namespace NS_CU

std::string Sorvel_Hide2Real(std::string& path, PHFileType type) {
  if (type < PH_FILE_CONTACT_IMAGE || type > PH_FILE_WALLPAPER) return path;
  return NS_CU::CPathHider::GetInstance().ToReal(path, type);
}

std::string Sorvel_Real2Hide(std::string& path, PHFileType type) {
  if (type < PH_FILE_CONTACT_IMAGE || type > PH_FILE_WALLPAPER) return path;
  return NS_CU::CPathHider::GetInstance().ToHide(path, type);
}
