// libFuzzer harness: pictures from outside (contact photos) through the image
// manager. The input is written as a picture file of a temporary root and
// looked up; whatever the bytes, the lookup answers null or a pixmap within
// the managers' size bound, and never decodes a bitmap above it.
//
// Build (clang, from the source folder, with a plain build in build/):
//   clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC \
//     -Iplatform/zintor/include -Iplatform/qyx/include $(pkg-config --cflags Qt5Gui) \
//     fuzz/fuzz_zintor_image.cpp platform/zintor/src/zintor.cpp -Lbuild/platform/qyx -lqyx \
//     -Wl,-rpath,$PWD/build/platform/qyx $(pkg-config --libs Qt5Gui) -o fuzz_zintor_image
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPixmap>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "qyx/root.h"
#include "zintor/zintor.h"

namespace {

QGuiApplication* App() {
  static int argc = 1;
  static char arg0[] = "fuzz_zintor_image";
  static char* argv[] = {arg0, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return app;
}

const std::string& Root() {
  static const std::string root = [] {
    char tmpl[] = "/tmp/fuzz-zintor-XXXXXX";
    std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    qyx::SetRoot(dir);
    std::string pictures = dir + "/config";
    mkdir(pictures.c_str(), 0700);
    pictures += "/data";
    mkdir(pictures.c_str(), 0700);
    return dir;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  const std::string real = Root() + "/config/data/photo.img";
  {
    std::ofstream out(real, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  GetImageManager()->Clear();
  QPixmap* pixmap = GetImageManager()->GetPixmap("/config/data/photo.img");
  if (pixmap != nullptr) {
    if (pixmap->isNull() || pixmap->width() > zintor::kMaxImageSide ||
        pixmap->height() > zintor::kMaxImageSide ||
        static_cast<long long>(pixmap->width()) * pixmap->height() > zintor::kMaxImagePixels)
      __builtin_trap();
  }
  return 0;
}
