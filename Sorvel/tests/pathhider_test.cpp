// Hidden paths: the translation table, its edge cases and round trips.
#include "Sorvel/pathhider.h"

#include <gtest/gtest.h>

namespace {

// Checks the translation between tagged paths such as "Config:r.wav" and real folders, in both
// directions. A table holds the folder for each pair of kind and tag, and every row is taken to
// the real path and back. The other tests cover input that must come back unchanged: unknown kinds
// or tags, and paths that are not a plain name directly inside the folder. Both functions return
// the result and also write it into the caller's string, so each case starts from its own copy.
struct Row {
  int kind;
  const char* tag;
  const char* folder;
};

// Each folder ends in a slash, so a real path is simply folder plus name. Kind 2 has no "Default:"
// row.
const Row kRows[] = {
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

TEST(HiddenPath, EveryRowRoundTrips) {
  for (const Row& row : kRows) {
    // The empty name covers a bare tag, which must turn into the folder with its final slash and
    // back again.
    for (const std::string name : {"file.bin", ""}) {
      std::string hidden = std::string(row.tag) + name;
      std::string path = hidden;
      std::string real = Sorvel_Hide2Real(path, row.kind);
      EXPECT_EQ(real, std::string(row.folder) + name);
      EXPECT_EQ(path, real);  // changed in place as well
      // Starts from the string the first call has already changed, so the round trip runs on a
      // single variable.
      std::string back = Sorvel_Real2Hide(path, row.kind);
      EXPECT_EQ(back, hidden);
      EXPECT_EQ(path, hidden);
    }
  }
}

TEST(HiddenPath, HideToRealEdges) {
  // A slash or a name of just ".." after the tag leaves the whole text as it was. "..ring.wav"
  // only begins with two dots and is an ordinary file name, so it is translated. "Config" lacks
  // the colon and is no tag.
  const struct {
    const char* path;
    int kind;
    const char* expected;
  } cases[] = {
      {"Config:ring1.wav", 3, "/data/userdata/sound/ring1.wav"},
      {"Default:a.jpg", 2, "Default:a.jpg"},  // photos have no default folder
      {"Default:a.jpg", 4, "/phone/resource/sys-res/image/a.jpg"},
      {"Resource:a.png", 0, "Resource:a.png"},
      {"Resource:a.png", 5, "Resource:a.png"},
      {"Resource:a.png", -1, "Resource:a.png"},
      {"resource:a.wav", 3, "resource:a.wav"},  // case-sensitive
      {"", 3, ""},
      {"Config", 3, "Config"},
      {"/data/userdata/sound/r.wav", 3, "/data/userdata/sound/r.wav"},
      // The rest never leaves the tag's folder.
      {"Config:../../x", 3, "Config:../../x"},
      {"Config:..", 3, "Config:.."},
      {"Config:sub/r.wav", 3, "Config:sub/r.wav"},
      {"Booked:/etc/passwd", 1, "Booked:/etc/passwd"},
      {"Config:..ring.wav", 3, "/data/userdata/sound/..ring.wav"},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(Sorvel_Hide2Real(path, c.kind), c.expected) << c.path << " kind " << c.kind;
  }
}

TEST(HiddenPath, RealToHideEdges) {
  // The comparison is on the text as it stands: a doubled slash or a "../sound" detour is not
  // resolved first, so those paths stay as they are although they lead to the same folder.
  // sub/r.wav stays too, matching the other direction, which accepts no slash after a tag.
  const struct {
    const char* path;
    int kind;
    const char* expected;
  } cases[] = {
      {"/phone/resource/default/default_contact_image.png", 1, "Default:default_contact_image.png"},
      {"/data/userdata/sound/sub/r.wav", 3, "/data/userdata/sound/sub/r.wav"},
      {"/data/userdata/sound/r.wav", 4, "/data/userdata/sound/r.wav"},
      {"/data/userdata/sound/", 3, "Config:"},
      {"/data/userdata//sound/r.wav", 3, "/data/userdata//sound/r.wav"},
      {"/data/userdata/sound/../sound/r.wav", 3, "/data/userdata/sound/../sound/r.wav"},
      {"r.wav", 3, "r.wav"},
      {"", 3, ""},
      {"/tmp/r.wav", 3, "/tmp/r.wav"},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(Sorvel_Real2Hide(path, c.kind), c.expected) << c.path << " kind " << c.kind;
  }
}

TEST(HiddenPath, KindOutsideRangeLeavesCallerStringAlone) {
  // 0 and 5 are the nearest values outside the kinds 1 to 4.
  for (int kind : {0, 5, 7, -3}) {
    std::string path = "/data/userdata/sound/r.wav";
    EXPECT_EQ(Sorvel_Real2Hide(path, kind), "/data/userdata/sound/r.wav");
    EXPECT_EQ(path, "/data/userdata/sound/r.wav");
    path = "Config:r.wav";
    EXPECT_EQ(Sorvel_Hide2Real(path, kind), "Config:r.wav");
    EXPECT_EQ(path, "Config:r.wav");
  }
}

}  // namespace
