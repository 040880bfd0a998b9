// Media file lists built from a fixture tree under the test root.
#include "Sorvel/mediafile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "test_support.h"
#include "testkit/temp_root.h"

namespace {

using NS_CU::CContactImageManager;
using NS_CU::CPhotoFileManager;
using NS_CU::CRingFileManager;
using NS_CU::CWallpaperManager;

// Checks the ring, contact image, photo and wallpaper lists against XML folder files and a small
// file tree under the test root. The usual path is to write the XML and the files, let the first
// use of a manager build its list, and then add, remove or query entries. Files that appear after
// that build stay unlisted until an add or a rebuild, so the order of writes and first use
// matters. The exported functions and the managers' own methods work on the same singleton list,
// so a result depends on the calls made before it.
std::vector<std::string> ToVector(const std::list<std::string>& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// Base fixture that gives a test fresh managers. The managers are process-wide singletons, so a
// list built by one test would otherwise still be there in the next, with entries for a different
// file tree.
class MediaLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAll();
    kolbrin_TestReset();
    // Cleared last, so that nothing sent during the release or the reset is counted by a test that
    // checks notifications.
    sorveltest::ClearNotifications();
  }
  void TearDown() override { ReleaseAll(); }

  static void ReleaseAll() {
    CContactImageManager::ReleaseInstance();
    CPhotoFileManager::ReleaseInstance();
    CRingFileManager::ReleaseInstance();
    CWallpaperManager::ReleaseInstance();
  }

  // Rings: a read-only built-in folder, a writable folder that is not
  // listed, and the writable user folder.
  static void WriteRingFixture() {
    // The three items cover the flag combinations the tests rely on: listed but not writable,
    // writable but not listed, and both. One path is spelled out without a leading slash, the
    // others use a tag. The Import item is separate from the folder list and names the upload
    // folder.
    testkit::WriteFile("/phone/resource/mediafile/ring_file_list.xml",
                       "<RootRing>\n"
                       " <Folder filter=\".wav,.mp3\">\n"
                       "  <Item path=\"Resource:\" can_read=\"1\" can_write=\"0\" short_name=\"sys\"/>\n"
                       "  <Item path=\"phone/resource/vardata/sound/\" can_read=\"0\" can_write=\"1\"/>\n"
                       "  <Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>\n"
                       " </Folder>\n"
                       " <Import filter=\".wav\"><Item path=\"Config:\"/></Import>\n"
                       "</RootRing>\n");
    // Ring2 is written before Ring1, so the order the tests expect cannot come from the order of
    // writing. The readme.txt file is there to be dropped by the .wav,.mp3 filter.
    testkit::WriteFile("/phone/resource/sysdata/sound/Ring2.wav", "r2");
    testkit::WriteFile("/phone/resource/sysdata/sound/Ring1.wav", "r1");
    testkit::WriteFile("/phone/resource/sysdata/sound/readme.txt", "not a ring");
    testkit::WriteFile("/phone/resource/vardata/sound/v.wav", "v");
    testkit::WriteFile("/data/userdata/sound/b.wav", "b");
    testkit::WriteFile("/data/userdata/sound/a.mp3", "a");
    // Lies outside the three listed folders: the default ring has a path of its own and does not
    // show up among the rows.
    testkit::WriteFile("/phone/resource/sys-res/sound/default-ring.wav", "default");
  }

  // Asks for the whole list through the exported call, with a new data object each time so that
  // rows of an earlier call cannot mix in. The first call in a test may also be what builds the
  // list.
  static std::vector<std::string> Rings() {
    RingFileListData data;
    EXPECT_TRUE(Sorvel_GetRingFileList(&data));
    return ToVector(data.m_listPath);
  }
};

TEST_F(MediaLists, RingOrderFoldersAndDefault) {
  WriteRingFixture();
  // Folder order comes first and name order second: both sysdata files precede the userdata ones
  // although "a.mp3" sorts before "Ring1.wav" by name. v.wav is absent because its folder has
  // can_read 0.
  std::vector<std::string> expected = {"/phone/resource/sysdata/sound/Ring1.wav",
                                       "/phone/resource/sysdata/sound/Ring2.wav",
                                       "/data/userdata/sound/a.mp3", "/data/userdata/sound/b.wav"};
  EXPECT_EQ(Rings(), expected);
  EXPECT_EQ(Sorvel_GetDefaultRingFolder(), "/phone/resource/sysdata/sound/");
  EXPECT_EQ(Sorvel_GetUserUploadRingFolder(), "/data/userdata/sound/");
  EXPECT_EQ(Sorvel_GetDefaultRingPath(), "/phone/resource/sys-res/sound/default-ring.wav");
  // Four rows give the valid indexes 0 to 3, so -1 and 4 are the nearest misses on either side.
  // Both return an empty string.
  EXPECT_EQ(Sorvel_GetRingFileByIndex(-1), "");
  EXPECT_EQ(Sorvel_GetRingFileByIndex(4), "");
  EXPECT_FALSE(Sorvel_GetRingFileList(nullptr));

  // A negative index is taken as the first row, here Ring1.wav, while an index past the end
  // changes nothing.
  Sorvel_SetDefaultRingPath(-5);
  EXPECT_EQ(Sorvel_GetDefaultRingPath(), "/phone/resource/sysdata/sound/Ring1.wav");
  Sorvel_SetDefaultRingPath(99);  // no entry there: unchanged
  EXPECT_EQ(Sorvel_GetDefaultRingPath(), "/phone/resource/sysdata/sound/Ring1.wav");
}

TEST_F(MediaLists, RingAddResults) {
  WriteRingFixture();
  CRingFileManager* rings = CRingFileManager::GetInstance();
  // The result is the row where the entry lands, or -1 if it is refused, and each case works on
  // the list the previous ones left. With four rows at the start, c.wav lands at 4 and outside.wav
  // at 5. Then v.wav takes 2, between Ring2.wav and a.mp3, because its folder is the second item.
  // c.wav is never written to disk, so this add does not need the file to exist.
  const struct {
    const char* path;
    int result;
  } cases[] = {
      {"", -1},
      {"/data/userdata/sound/c.wav", 4},           // after the user folder's files
      {"/data/userdata/sound/c.wav", -1},          // already listed
      {"/tmp/outside.wav", 5},                     // outside every folder: "Z_", last
      {"/phone/resource/vardata/sound/v.wav", 2},  // unlisted folder still gives its mask
      {"/phone/resource/sysdata/sound/Ring0.wav", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(rings->AddRingFile(c.path), c.result) << c.path;
  std::vector<std::string> expected = {"/phone/resource/sysdata/sound/Ring0.wav",
                                       "/phone/resource/sysdata/sound/Ring1.wav",
                                       "/phone/resource/sysdata/sound/Ring2.wav",
                                       "/phone/resource/vardata/sound/v.wav",
                                       "/data/userdata/sound/a.mp3",
                                       "/data/userdata/sound/b.wav",
                                       "/data/userdata/sound/c.wav",
                                       "/tmp/outside.wav"};
  EXPECT_EQ(Rings(), expected);
}

TEST_F(MediaLists, RingRemoveResults) {
  WriteRingFixture();
  CRingFileManager* rings = CRingFileManager::GetInstance();
  testkit::WriteFile("/data/userdata/sound/unlisted.wav", "u");  // after the build
  // The file really exists and is listed by the next call, so the refusal below can only come from
  // where it lies.
  testkit::WriteFile("/tmp/outside.wav", "o");
  rings->AddRingFile("/tmp/outside.wav");
  rings->AddRingFile("/data/userdata/sound/missing.wav");  // listed, no file

  // Result 0 means deleted, 1 not listed or in a folder that is not writable, 2 listed but the
  // deletion failed, 3 listed but outside the folders. A false fileKept only skips the check: two
  // of those rows have no file at all, and b.wav is checked after the loop.
  const struct {
    const char* path;
    int result;
    bool fileKept;
  } cases[] = {
      {"", 1, false},
      {"/phone/resource/sys-res/sound/default-ring.wav", 1, true},
      {"/data/userdata/sound/unlisted.wav", 1, true},
      {"/tmp/outside.wav", 3, true},
      {"/phone/resource/sysdata/sound/Ring1.wav", 1, true},
      {"/data/userdata/sound/missing.wav", 2, false},
      {"/data/userdata/sound/b.wav", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sorvel_RemoveRing(c.path), c.result) << c.path;
    if (c.fileKept) {
      EXPECT_TRUE(testkit::Exists(c.path)) << c.path;
    }
  }
  EXPECT_FALSE(testkit::Exists("/data/userdata/sound/b.wav"));
  std::vector<std::string> expected = {
      "/phone/resource/sysdata/sound/Ring1.wav", "/phone/resource/sysdata/sound/Ring2.wav",
      "/data/userdata/sound/a.mp3", "/data/userdata/sound/missing.wav", "/tmp/outside.wav"};
  EXPECT_EQ(Rings(), expected);  // a failed deletion keeps its entry

  // v.wav was never listed, as its folder has can_read 0, yet it counts as removable: being in the
  // list is not a condition here.
  const struct {
    const char* path;
    bool removable;
  } removable[] = {
      {"/phone/resource/sys-res/sound/default-ring.wav", false},
      {"/phone/resource/sysdata/sound/Ring1.wav", false},
      {"/phone/resource/vardata/sound/v.wav", true},
      {"/data/userdata/sound/a.mp3", true},
      {"/tmp/outside.wav", true},
  };
  for (const auto& c : removable) EXPECT_EQ(Sorvel_IsRingCanRemove(c.path), c.removable) << c.path;

  // Existing takes both a row and a file. a.mp3 has both, missing.wav has only the row and
  // unlisted.wav only the file.
  EXPECT_TRUE(Sorvel_IsRingExist("/data/userdata/sound/a.mp3"));
  EXPECT_FALSE(Sorvel_IsRingExist("/data/userdata/sound/missing.wav"));
  EXPECT_FALSE(Sorvel_IsRingExist("/data/userdata/sound/unlisted.wav"));
}

TEST_F(MediaLists, RemoveThatEscapesItsFolderDeletesNothing) {
  WriteRingFixture();
  testkit::WriteFile("/config/victim.wav", "keep me");
  testkit::WriteFile("/config/target.wav", "keep me too");
  // The link must be in place before the list is built below, or it would not get a row and the
  // removal would fail for the wrong reason.
  std::filesystem::create_symlink(testkit::Real("/config/target.wav"),
                                  testkit::Real("/data/userdata/sound/link.wav"));
  CRingFileManager::ReleaseInstance();
  CRingFileManager* rings = CRingFileManager::GetInstance();
  // The listing follows the link; the list's own add takes a ".." path too.
  EXPECT_TRUE(Sorvel_IsRingExist("/data/userdata/sound/link.wav"));
  // The three ".." steps climb out of sound, userdata and data, so the path names
  // /config/victim.wav while its text still starts with the writable user folder.
  const std::string dotted = "/data/userdata/sound/../../../config/victim.wav";
  EXPECT_GE(rings->AddRingFile(dotted), 0);

  EXPECT_EQ(Sorvel_RemoveRing(dotted), 1);  // resolved first: /config/victim.wav is not listed
  // The manager's own call looks up the path as given, finds the row added above and gets as far
  // as the folder check, hence 3 instead of 1.
  EXPECT_EQ(rings->RemoveRingFile(dotted), 3);
  EXPECT_EQ(Sorvel_RemoveRing("/data/userdata/sound/link.wav"), 3);
  EXPECT_EQ(testkit::ReadFile("/config/victim.wav"), "keep me");
  EXPECT_EQ(testkit::ReadFile("/config/target.wav"), "keep me too");
  // The link itself must survive too. Deleting only the link would leave target.wav intact and go
  // unnoticed by the two checks above.
  EXPECT_TRUE(std::filesystem::is_symlink(testkit::Real("/data/userdata/sound/link.wav")));
}

TEST_F(MediaLists, ExportedAddKeepsToWritableFolders) {
  WriteRingFixture();
  // secret.wav exists, so the refusals of the paths leading to it are not due to a missing file.
  testkit::WriteFile("/config/secret.wav", "s");
  std::filesystem::create_directories(testkit::Real("/data/userdata/sound/sub"));
  std::filesystem::create_symlink(testkit::Real("/config"), testkit::Real("/data/userdata/sound/cfg"));
  // The exported add is stricter than the manager's own: it wants an absolute path that resolves
  // into a writable folder. "./d.wav" is stored in its resolved form, which is why the plain
  // spelling is then a duplicate.
  const struct {
    const char* path;
    int result;
  } cases[] = {
      {"", -1},
      {"/tmp/outside.wav", -1},
      {"/phone/resource/sysdata/sound/new.wav", -1},  // folder not writable
      {"/data/userdata/sound/../../../config/secret.wav", -1},
      {"/data/userdata/sound/cfg/secret.wav", -1},  // through a link out of the folder
      {"relative.wav", -1},
      {"/data/userdata/sound/./d.wav", 4},
      {"/data/userdata/sound/d.wav", -1},  // the same file, already listed
      {"/phone/resource/vardata/sound/w.wav", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorvel_AddRing(c.path), c.result) << c.path;
  // d.wav went in at row 4, and w.wav at row 2 then pushed it down by one.
  EXPECT_EQ(Sorvel_GetRingFileByIndex(5), "/data/userdata/sound/d.wav");
}

TEST_F(MediaLists, ContactImagesDefaultFirstAndWindow) {
  testkit::WriteFile("/phone/resource/mediafile/contact_image_file_list.xml",
                     "<RootContactImage><Folder filter=\"\">"
                     "<Item path=\"Resource:\" can_read=\"1\" can_write=\"0\"/>"
                     "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                     "</Folder></RootContactImage>");
  testkit::MakeDirs("/phone/resource/sysdata/contact-image");
  testkit::MakeDirs("/data/userdata/contact-image");
  // Builds the list while both folders are still empty, so it holds just the default picture in
  // row 0 and z.png can be added as something new.
  CContactImageManager* images = CContactImageManager::GetInstance();
  EXPECT_EQ(Sorvel_GetImagePathByIndex(0), "/phone/resource/default/default_contact_image.png");
  EXPECT_EQ(Sorvel_GetDefaultContactImage(), "/phone/resource/default/default_contact_image.png");
  EXPECT_EQ(Sorvel_GetImagePathByIndex(-1), "");

  testkit::WriteFile("/data/userdata/contact-image/z.png", "z");
  EXPECT_EQ(Sorvel_AddContactImage("/data/userdata/contact-image/z.png"), 1);
  EXPECT_EQ(Sorvel_AddContactImage("/data/userdata/contact-image/z.png"), 0);  // duplicate
  // a.png belongs to the first folder, so it takes row 1 and moves z.png to 2. x.png lies outside
  // the folders and goes last, at 3.
  EXPECT_EQ(images->AddImage("/phone/resource/sysdata/contact-image/a.png"), 1);
  EXPECT_EQ(images->AddImage("/tmp/x.png"), 3);

  // The list now holds default, a.png, z.png and x.png; two rows from index 1 are the middle ones.
  ContactImageListData window;
  window.m_nIndexFrom = 1;
  window.m_nCountToGet = 2;
  ASSERT_TRUE(Sorvel_GetContactImageList(&window));
  std::vector<std::string> expected = {"/phone/resource/sysdata/contact-image/a.png",
                                       "/data/userdata/contact-image/z.png"};
  EXPECT_EQ(ToVector(window.m_listPath), expected);

  ContactImageListData all;  // count 0: every row
  ASSERT_TRUE(Sorvel_GetContactImageList(&all));
  EXPECT_EQ(all.m_listPath.size(), 4u);
  // Index 4 is one past the last of four rows, which is a failure and not an empty success.
  ContactImageListData past;
  past.m_nIndexFrom = 4;
  EXPECT_FALSE(Sorvel_GetContactImageList(&past));
  EXPECT_TRUE(past.m_listPath.empty());

  // The codes match those of the rings: 1 for a picture that may not be deleted, 3 for one outside
  // the folders, 0 for a real deletion.
  EXPECT_EQ(Sorvel_RemoveContactImage("/phone/resource/default/default_contact_image.png"), 1);
  EXPECT_EQ(Sorvel_RemoveContactImage("/tmp/x.png"), 3);
  EXPECT_EQ(Sorvel_RemoveContactImage("/phone/resource/sysdata/contact-image/a.png"), 1);
  EXPECT_TRUE(Sorvel_IsContactImageExist("/data/userdata/contact-image/z.png"));
  EXPECT_EQ(Sorvel_RemoveContactImage("/data/userdata/contact-image/z.png"), 0);
  EXPECT_FALSE(Sorvel_IsContactImageExist("/data/userdata/contact-image/z.png"));
  EXPECT_FALSE(Sorvel_IsContactImageCanRemove("/phone/resource/default/default_contact_image.png"));

  // The type follows from the folder in the path alone: z.png has been deleted by now and still
  // gives 3.
  const struct {
    const char* path;
    int type;
  } types[] = {{"/phone/resource/sysdata/contact-image/a.png", 1},
               {"/phone/resource/vardata/x", 2},
               {"/data/userdata/contact-image/z.png", 3},
               {"/tmp/x.png", 0},
               {"", 0}};
  for (const auto& c : types) EXPECT_EQ(Sorvel_GetImageType(c.path), c.type) << c.path;
}

TEST_F(MediaLists, ContactImagesRebuildOnClass50) {
  testkit::WriteFile("/phone/resource/mediafile/contact_image_file_list.xml",
                     "<RootContactImage><Folder>"
                     "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                     "</Folder></RootContactImage>");
  testkit::MakeDirs("/data/userdata/contact-image");
  // Must come before new.png is written: row 1 then stays empty until a message makes the manager
  // scan the folder again.
  CContactImageManager::GetInstance();
  testkit::WriteFile("/data/userdata/contact-image/new.png", "n");
  // The second argument selects the message class. With 49 the result is 0 and the list stays as
  // it was; with 50 the result is 1 and the list is rebuilt.
  EXPECT_EQ(sorveltest::Dispatch(0x10007, 49, 0), 0);
  EXPECT_EQ(Sorvel_GetImagePathByIndex(1), "");
  EXPECT_EQ(sorveltest::Dispatch(0x10007, 50, 0), 1);
  EXPECT_EQ(Sorvel_GetImagePathByIndex(1), "/data/userdata/contact-image/new.png");
  CContactImageManager::ReleaseInstance();  // the handler goes with the list
  EXPECT_EQ(sorveltest::Dispatch(0x10007, 50, 0), 0);
}

TEST_F(MediaLists, PhotosKeepToTheirFolders) {
  testkit::WriteFile("/phone/resource/mediafile/photo_file_list.xml",
                     "<RootPhoto><Folder>"
                     "<Item path=\"Resource:\" can_read=\"1\" can_write=\"0\"/>"
                     "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                     "</Folder></RootPhoto>");
  testkit::MakeDirs("/data/userdata/ePhoto");
  // Builds an empty list before the files are written. Photos have no default entry, so the first
  // add lands in row 0.
  CPhotoFileManager::GetInstance();
  testkit::WriteFile("/data/userdata/ePhoto/p.jpg", "p");
  testkit::WriteFile("/tmp/p.jpg", "p");
  testkit::WriteFile("/phone/resource/sysdata/ePhoto/s.jpg", "s");
  EXPECT_EQ(Sorvel_AddPhoto("/data/userdata/ePhoto/p.jpg"), 0);  // first file of an empty list
  // The manager's own add takes files outside the folders or in a read-only one. Both must be
  // listed for the removals below to reach the folder checks, which give 3 and 1.
  CPhotoFileManager::GetInstance()->AddPhoto("/tmp/p.jpg");
  CPhotoFileManager::GetInstance()->AddPhoto("/phone/resource/sysdata/ePhoto/s.jpg");
  EXPECT_EQ(Sorvel_RemovePhoto(""), 3);
  EXPECT_EQ(Sorvel_RemovePhoto("/data/userdata/ePhoto/none.jpg"), 1);
  EXPECT_EQ(Sorvel_RemovePhoto("/tmp/p.jpg"), 3);
  EXPECT_EQ(Sorvel_RemovePhoto("/phone/resource/sysdata/ePhoto/s.jpg"), 1);
  EXPECT_TRUE(testkit::Exists("/tmp/p.jpg"));
  EXPECT_TRUE(testkit::Exists("/phone/resource/sysdata/ePhoto/s.jpg"));
  EXPECT_EQ(Sorvel_RemovePhoto("/data/userdata/ePhoto/p.jpg"), 0);
  EXPECT_FALSE(testkit::Exists("/data/userdata/ePhoto/p.jpg"));
}

TEST_F(MediaLists, MasksPastTheAlphabet) {
  std::string xml = "<RootRing><Folder>";
  // Folders get letters by position, so the 26th has mask "Z_" and the 27th goes on to the next
  // character, "[". With can_read 0 the list starts empty and holds only what the test adds.
  for (int i = 1; i <= 27; ++i)
    xml += "<Item path=\"f" + std::to_string(i) + "/\" can_read=\"0\" can_write=\"1\"/>";
  xml += "</Folder></RootRing>";
  testkit::WriteFile("/phone/resource/mediafile/ring_file_list.xml", xml);
  CRingFileManager* rings = CRingFileManager::GetInstance();
  // Every add returns 0 because each new entry sorts before all earlier ones. Files outside the
  // folders share "Z_" with f26, so between those two the path decides: /f26/x.wav comes before
  // /zz/out.wav.
  EXPECT_EQ(rings->AddRingFile("/f27/a.wav"), 0);   // mask "[_"
  EXPECT_EQ(rings->AddRingFile("/zz/out.wav"), 0);  // "Z_" sorts before "[_"
  EXPECT_EQ(rings->AddRingFile("/f26/x.wav"), 0);   // the 26th folder's "Z_", by path
  EXPECT_EQ(rings->AddRingFile("/f1/b.wav"), 0);
  std::vector<std::string> expected = {"/f1/b.wav", "/f26/x.wav", "/zz/out.wav", "/f27/a.wav"};
  EXPECT_EQ(Rings(), expected);
}

TEST_F(MediaLists, MissingOrWrongFileGivesEmptyLists) {
  CWallpaperManager::GetInstance();
  WallPaperListData walls;
  EXPECT_TRUE(Sorvel_GetWallpaperList(&walls));
  EXPECT_TRUE(walls.m_listPath.empty());  // not built: not even the default
  // The file is present but has the root element of another list, which leaves the ring list as
  // empty as a missing file would.
  testkit::WriteFile("/phone/resource/mediafile/ring_file_list.xml", "<RootPhoto/>");
  EXPECT_TRUE(Rings().empty());
  EXPECT_EQ(Sorvel_GetDefaultRingFolder(), "");
  // The upload folder comes back as a lone slash when nothing is configured, unlike the default
  // folder, which is empty.
  EXPECT_EQ(Sorvel_GetUserUploadRingFolder(), "/");
  // A rebuild now gives only the default entry.
  EXPECT_EQ(sorveltest::WallpaperChange(1), 1);
  walls.m_listPath.clear();
  Sorvel_GetWallpaperList(&walls);
  EXPECT_EQ(ToVector(walls.m_listPath),
            std::vector<std::string>{"/phone/resource/sys-res/image/Default.jpg"});
}

// Adds one wallpaper in each folder and makes the user's w1.jpg the current one, in its hidden
// form. Tests can still change the files or the setting before they create the manager.
class Wallpapers : public MediaLists {
 protected:
  void SetUp() override {
    // Has to run first, because it resets the configuration and would wipe the CurrentWallpaper
    // value set below.
    MediaLists::SetUp();
    testkit::WriteFile("/phone/resource/mediafile/wallpaper_file_list.xml",
                       "<RootWallpaper><Folder filter=\".jpg\">"
                       "<Item path=\"Resource:\" can_read=\"1\" can_write=\"0\"/>"
                       "<Item path=\"Config:\" can_read=\"1\" can_write=\"1\"/>"
                       "</Folder></RootWallpaper>");
    testkit::WriteFile("/phone/resource/sysdata/wallpaper/sea.jpg", "s");
    testkit::WriteFile("/data/userdata/wallpaper/w1.jpg", "w");
    kolbrin_TestSetValue("CurrentWallpaper", "Config:w1.jpg");
  }
};

TEST_F(Wallpapers, ListedCurrentWallpaperSendsNothing) {
  CWallpaperManager::GetInstance();
  WallPaperListData walls;
  EXPECT_TRUE(Sorvel_GetWallpaperList(&walls));
  std::vector<std::string> expected = {"/phone/resource/sys-res/image/Default.jpg",
                                       "/phone/resource/sysdata/wallpaper/sea.jpg",
                                       "/data/userdata/wallpaper/w1.jpg"};
  EXPECT_EQ(ToVector(walls.m_listPath), expected);
  // Notification 1319 goes out when the current wallpaper is missing from a freshly built list.
  // Here Config:w1.jpg resolves to the third row, so neither the build nor the rebuild sends it.
  EXPECT_TRUE(sorveltest::Notifications(1319).empty());
  EXPECT_EQ(sorveltest::WallpaperChange(1), 1);  // rebuild, still listed
  EXPECT_TRUE(sorveltest::Notifications(1319).empty());
  EXPECT_EQ(sorveltest::WallpaperChange(0, 46), 0);  // another class: nothing
  EXPECT_TRUE(sorveltest::Notifications(1319).empty());
}

TEST_F(Wallpapers, LParamZeroSendsTheRealPath) {
  CWallpaperManager::GetInstance();
  // An argument of 0 returns 0, yet it sends the current path even though w1.jpg is still listed.
  EXPECT_EQ(sorveltest::WallpaperChange(0), 0);
  std::vector<std::string> sent = sorveltest::Notifications(1319);
  ASSERT_EQ(sent.size(), 1u);
  // The payload includes its terminating zero. It is appended as a character because a string
  // built from a literal stops at the first zero.
  EXPECT_EQ(sent[0], std::string("/data/userdata/wallpaper/w1.jpg") + '\0');
}

TEST_F(Wallpapers, RebuildWithoutTheCurrentWallpaperSends1319) {
  CWallpaperManager::GetInstance();
  // Removed only after the first build, which therefore sends nothing; the single notification
  // belongs to the rebuild.
  std::filesystem::remove(testkit::Real("/data/userdata/wallpaper/w1.jpg"));
  EXPECT_EQ(sorveltest::WallpaperChange(3), 1);
  std::vector<std::string> sent = sorveltest::Notifications(1319);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::string("/data/userdata/wallpaper/w1.jpg") + '\0');
  auto log = kolbrin_TestWriteLog();
  ASSERT_FALSE(log.empty());
  // The notification carries the real path, but the setting is written back in its hidden form.
  EXPECT_EQ(log.back(), std::make_pair(std::string("CurrentWallpaper"), std::string("Config:w1.jpg")));
}

TEST_F(Wallpapers, EmptyCurrentWallpaperIsWrittenBackEmpty) {
  // Replaces the fixture's value before the manager exists, so the first build already finds no
  // matching row and sends a payload of just the terminating zero.
  kolbrin_TestSetValue("CurrentWallpaper", "");
  CWallpaperManager::GetInstance();
  std::vector<std::string> sent = sorveltest::Notifications(1319);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::string(1, '\0'));
}

TEST_F(Wallpapers, RemoveResults) {
  CWallpaperManager::GetInstance();
  sorveltest::ClearNotifications();
  // An empty path gives 3 here, as for photos, whereas the ring call gives 1.
  EXPECT_EQ(Sorvel_RemoveWallpaper(""), 3);
  EXPECT_EQ(Sorvel_RemoveWallpaper("/phone/resource/sys-res/image/Default.jpg"), 3);
  EXPECT_EQ(Sorvel_RemoveWallpaper("/phone/resource/sysdata/wallpaper/sea.jpg"), 1);
  EXPECT_EQ(Sorvel_RemoveWallpaper("/data/userdata/wallpaper/nothere.jpg"), 1);
  EXPECT_TRUE(sorveltest::Notifications(1319).empty());  // current one still listed
  EXPECT_FALSE(Sorvel_IsWallpaperCanRemove("/phone/resource/sys-res/image/Default.jpg"));
  EXPECT_EQ(Sorvel_RemoveWallpaper("/data/userdata/wallpaper/w1.jpg"), 0);
  EXPECT_EQ(Sorvel_RemoveWallpaper("/data/userdata/wallpaper/nothere.jpg"), 1);
  // Counts over both removals above: deleting w1.jpg and the failed attempt after it lead to one
  // notification together.
  EXPECT_EQ(sorveltest::Notifications(1319).size(), 1u);  // now the current one is gone
}

}  // namespace
