/*
 * Drives the two process-wide managers with real files written under a test root, and checks which
 * paths give a pixmap, which give null and when a cached one is replaced. Pictures come from
 * QImage, while oversized or broken PNGs are put together byte by byte, so that no huge bitmap is
 * ever needed. Because the managers outlive each test, the fixture empties the image manager's
 * cache and the trace before every case. Refusals for size are told apart from other failures by
 * counting trace lines.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <testkit/qt_app.h>
#include <testkit/temp_root.h>
#include <zintor/zintor.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "qyx/trace.h"

namespace {

const char kThemeDir[] = "/phone/resource/theme/default/image/";

// Writes a real image file at a logical path.
void SaveImage(const std::string& logical, int w, int h, const QColor& colour, const char* format = "PNG") {
  // QImage::save makes no folders, so the file is first created through the test kit and then
  // overwritten.
  testkit::WriteFile(logical, "");
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
  ASSERT_TRUE(image.save(QString::fromStdString(testkit::Real(logical)), format));
}

// The CRC-32 that PNG chunks carry, computed bit by bit with the reflected polynomial. For "IEND"
// without data it gives 0xAE426082.
uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores integers with the highest byte first: 60000 is 0xEA60 and becomes 00 00 EA 60.
std::string Be32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  // The length counts the data alone, while the checksum covers the type as well. A wrong checksum
  // could have the file rejected as damaged before its size is judged.
  return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

// A well-formed PNG header announcing w x h pixels, followed by a few bytes
// of image data only: what a decompression bomb shows before its data.
std::string PngHeaderOnly(uint32_t w, uint32_t h) {
  // The explicit length 5 keeps the zero bytes, at which a plain C string would end. With the two
  // sizes this makes the 13 bytes an IHDR chunk must have.
  std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
         Chunk("IDAT", std::string("\x78\x9c\x01\x02", 4)) + Chunk("IEND", "");
}

class ZintorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a GUI application the managers return null for any path, and the tests expecting
    // null would pass for the wrong reason.
    ASSERT_NE(testkit::QtApp(), nullptr);
    qyx::TraceClear();
    // The theme manager's cache is not emptied here, so pixmaps it loaded in one test remain for
    // later ones in the same process. A new test should give it paths of its own or call LoadTheme
    // first.
    GetImageManager()->Clear();
  }
};

TEST_F(ZintorTest, ManagersExistOnceForTheProcess) {
  EXPECT_NE(GetThemeManager(), nullptr);
  EXPECT_EQ(GetThemeManager(), GetThemeManager());
  EXPECT_NE(GetImageManager(), nullptr);
  EXPECT_EQ(GetImageManager(), GetImageManager());
}

TEST_F(ZintorTest, SamePathGivesTheSameCachedPixmapOfTheFile) {
  const std::string a = std::string(kThemeDir) + "button/btn_softkey.png";
  const std::string b = std::string(kThemeDir) + "button/btn_softkey_press.png";
  SaveImage(a, 20, 10, QColor(255, 0, 0));
  SaveImage(b, 7, 3, QColor(0, 0, 255));

  QPixmap* first = GetThemeManager()->GetPixmap(a.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), QSize(20, 10));
  // PNG is lossless, so the colour can be compared exactly.
  EXPECT_EQ(first->toImage().pixelColor(5, 5), QColor(255, 0, 0));
  // The same address shows that the second call was answered from the cache.
  EXPECT_EQ(GetThemeManager()->GetPixmap(a.c_str()), first);

  QPixmap* other = GetThemeManager()->GetPixmap(b.c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(other->size(), QSize(7, 3));

  // The image manager keeps its own cache.
  QPixmap* picture = GetImageManager()->GetPixmap(a.c_str());
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture, first);
  EXPECT_EQ(GetImageManager()->GetPixmap(a.c_str()), picture);
}

TEST_F(ZintorTest, PathsWithoutAPictureGiveNull) {
  testkit::MakeDirs("/phone/resource/theme/default/image/menu");
  std::string fifo = testkit::Real("/tmp/photo.png");
  testkit::MakeDirs("/tmp");
  // Nobody writes to this pipe, so a manager that opened it for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A good picture at the place the relative and ".." paths below aim at, so a null for them comes
  // from the path check and not from a missing file.
  SaveImage("/config/data/photo.png", 4, 4, Qt::green);

  const char* cases[] = {
      nullptr,
      "",
      "/phone/resource/theme/default/image/missing.png",
      "/phone/resource/theme/default/image/menu",  // a folder
      "/tmp/photo.png",                            // a pipe: never opened
      "config/data/photo.png",                     // relative
      "/phone/../config/data/photo.png",           // leaves its folder
      "/config/data/../data/photo.png",
  };
  for (const char* path : cases) {
    EXPECT_EQ(GetThemeManager()->GetPixmap(path), nullptr) << (path ? path : "(null)");
    EXPECT_EQ(GetImageManager()->GetPixmap(path), nullptr) << (path ? path : "(null)");
  }
  EXPECT_NE(GetImageManager()->GetPixmap("/config/data/photo.png"), nullptr);
}

TEST_F(ZintorTest, AFailureIsNotRememberedSoALaterFileIsFound) {
  const char path[] = "/config/data/contact/photo_1.jpg";
  EXPECT_EQ(GetImageManager()->GetPixmap(path), nullptr);
  // JPEG is lossy, so only the size is compared afterwards.
  SaveImage(path, 30, 40, Qt::yellow, "JPEG");
  QPixmap* p = GetImageManager()->GetPixmap(path);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->size(), QSize(30, 40));
}

TEST_F(ZintorTest, FilesThatAreNoDecodableImageGiveNull) {
  SaveImage("/config/data/good.png", 64, 64, Qt::red);
  std::string good = testkit::ReadFile("/config/data/good.png");
  // Ensures that the truncated case, at least 30 bytes long, still holds the width and height,
  // which end at byte 24 of a PNG.
  ASSERT_GT(good.size(), 60u);

  struct Case {
    const char* path;
    std::string content;
  } cases[] = {
      {"/config/data/text.png", "this is no picture\n"},
      {"/config/data/empty.png", ""},
      {"/config/data/truncated.png", good.substr(0, good.size() / 2)},
      {"/config/data/header_only.png", PngHeaderOnly(16, 16)},
      {"/config/data/garbage.gif", std::string("GIF89a\x10\x00\x10\x00", 10) + std::string(40, '\x7f')},
  };
  // The 16 x 16 header passes the size bounds, so that case has to fail in the decoder.
  for (const Case& c : cases) {
    testkit::WriteFile(c.path, c.content);
    EXPECT_EQ(GetImageManager()->GetPixmap(c.path), nullptr) << c.path;
  }
  EXPECT_NE(GetImageManager()->GetPixmap("/config/data/good.png"), nullptr);
}

TEST_F(ZintorTest, ImagesAboveTheSizeBoundAreRefusedFromTheirHeader) {
  // Real, decodable images just at and just past the side bound.
  SaveImage("/config/data/wide_ok.png", zintor::kMaxImageSide, 1, Qt::blue);
  // The other side is one pixel, which keeps the area small and leaves the side bound to decide.
  SaveImage("/config/data/wide.png", zintor::kMaxImageSide + 1, 1, Qt::blue);
  SaveImage("/config/data/tall.png", 1, zintor::kMaxImageSide + 1, Qt::blue);
  QPixmap* ok = GetImageManager()->GetPixmap("/config/data/wide_ok.png");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->width(), zintor::kMaxImageSide);
  EXPECT_EQ(GetImageManager()->GetPixmap("/config/data/wide.png"), nullptr);
  EXPECT_EQ(GetImageManager()->GetPixmap("/config/data/tall.png"), nullptr);
  // One line for each of the two refused files. The message for a bitmap found too large after
  // decoding reads "decoded too large" and would not be counted, so this also proves that the
  // header was enough.
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Trace, "is too large"), 2u);

  // Headers announcing a huge bitmap: refused for their size, not decoded.
  qyx::TraceClear();
  testkit::WriteFile("/config/data/bomb.png", PngHeaderOnly(60000, 60000));
  testkit::WriteFile("/config/data/area.png", PngHeaderOnly(4000, 4000));  // sides fit, area not
  EXPECT_EQ(GetImageManager()->GetPixmap("/config/data/bomb.png"), nullptr);
  // Asked of the theme manager, to show that both managers apply the bounds. 4000 x 4000 is
  // 16000000 pixels.
  EXPECT_EQ(GetThemeManager()->GetPixmap("/config/data/area.png"), nullptr);
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Trace, "is too large"), 2u);
}

TEST_F(ZintorTest, LoadThemeTakesAnExistingFolderAndRereadsItsImages) {
  const std::string path = std::string(kThemeDir) + "bg.png";
  SaveImage(path, 2, 2, QColor(255, 0, 0));
  QPixmap* before = GetThemeManager()->GetPixmap(path.c_str());
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->toImage().pixelColor(0, 0), QColor(255, 0, 0));

  // The cast lets the braced list be deduced as const char*; a bare nullptr beside the literals
  // would not compile. The last path resolves to an existing folder, so only its ".." can have it
  // refused.
  for (const char* bad :
       {static_cast<const char*>(nullptr), "", "phone/resource/theme", "/phone/resource/theme/missing/",
        "/phone/../phone/resource/theme/default/image/"}) {
    EXPECT_FALSE(GetThemeManager()->LoadTheme(bad)) << (bad ? bad : "(null)");
  }
  // A refused theme keeps the cache.
  SaveImage(path, 2, 2, QColor(0, 255, 0));
  // The file is green by now, so red can only come from the pixmap cached before the refused
  // calls.
  EXPECT_EQ(GetThemeManager()->GetPixmap(path.c_str())->toImage().pixelColor(0, 0), QColor(255, 0, 0));

  // This deletes the pixmap that before points to. It must not be used below, and comparing its
  // address with the new one would prove nothing, since memory may be reused.
  ASSERT_TRUE(GetThemeManager()->LoadTheme(kThemeDir));
  EXPECT_EQ(GetThemeManager()->GetThemeDirectory(), kThemeDir);
  QPixmap* after = GetThemeManager()->GetPixmap(path.c_str());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->toImage().pixelColor(0, 0), QColor(0, 255, 0));
}

TEST_F(ZintorTest, NoPixmapOutsideTheGuiThread) {
  SaveImage("/config/data/photo.png", 4, 4, Qt::green);
  // Starts false, so the test passes only if the worker ran and really got null.
  std::atomic<bool> gotNull{false};
  std::thread worker([&] { gotNull = GetImageManager()->GetPixmap("/config/data/photo.png") == nullptr; });
  worker.join();
  EXPECT_TRUE(gotNull.load());
  // The same path works on the GUI thread, so the null above came from the thread check, and it
  // was not remembered.
  EXPECT_NE(GetImageManager()->GetPixmap("/config/data/photo.png"), nullptr);
}

}  // namespace
