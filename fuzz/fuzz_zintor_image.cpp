// libFuzzer harness: pictures from outside (contact photos) through the image
// manager. The input is written as a picture file of a temporary root and
// looked up; whatever the bytes, the lookup answers null or a pixmap within
// the managers' size bound, and never decodes a bitmap above it.
#include <stdlib.h>

#include <QGuiApplication>
#include <QPixmap>
#include <cstddef>
#include <cstdint>

#include "fuzz_common.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  fuzzing::UseTemporaryRoot();
  fuzzing::WriteFile("/config/data/photo.img", data, size);
  GetImageManager()->Clear();
  QPixmap* pixmap = GetImageManager()->GetPixmap("/config/data/photo.img");
  if (pixmap != nullptr) {
    FUZZ_CHECK(!pixmap->isNull());
    FUZZ_CHECK(pixmap->width() <= zintor::kMaxImageSide && pixmap->height() <= zintor::kMaxImageSide);
    FUZZ_CHECK(static_cast<long long>(pixmap->width()) * pixmap->height() <= zintor::kMaxImagePixels);
  }
  return 0;
}
