// Lays out the sample root of the setup program's demo and tests:
//   setupwizard_sample_root <root> [name=value ...]
// Writes the theme images (drawn here), the status icons, the menu files of
// the setup pages, two GUI languages, the time-zone file, the factory file
// with the redirect server and the configuration (each name=value argument
// becomes a line of /config/system/config.ini; strServer=... goes to the
// factory file's Redirect section instead). Fonts are copied by the caller.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "theme_images_tool.h"

namespace {

// Builds a tree of files under the directory named by the first argument: drawn PNG images, menu
// XML, language files, daylight-saving data and two ini files. main sets g_root before it calls
// Write, Image or Arrow, because these put it in front of their logical paths, which start with a
// slash. The helpers create the directories they need and return false on failure. main folds the
// results into one flag and carries on, so one failed file doesn't keep the later ones from being
// written. The exit code is 0 for success, 1 when a step failed and 2 for bad arguments.
QString g_root;

// Replaces the whole file, so a second run over the same root leaves no old text behind. A
// directory that can't be created shows up as a failed open, and a short write as a byte count
// that differs from the size.
bool Write(const QString& logical, const QByteArray& text) {
  const QString path = g_root + logical;
  // Cuts the path at its last slash: for /config/menu/menu.xml the directory made is
  // <root>/config/menu.
  QDir().mkpath(path.left(path.lastIndexOf('/')));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(text) == text.size();
}

bool Image(const QString& logical, QSize size, const QColor& fill, const QString& letter, bool round) {
  QImage image(size, QImage::Format_ARGB32);
  // A QImage built from a size has undefined pixels, so the area outside the shape must be cleared
  // first.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 60, 90), 2));
  p.setBrush(fill);
  // The shape is inset by 2 pixels on each side: a 28 by 28 image gets a 24 by 24 rectangle, and
  // the 2-pixel outline centred on its edge isn't clipped.
  if (round)
    p.drawEllipse(image.rect().adjusted(2, 2, -2, -2));
  else
    p.drawRoundedRect(image.rect().adjusted(2, 2, -2, -2), 4, 4);
  if (!letter.isEmpty()) {
    p.setPen(Qt::white);
    QFont font = p.font();
    // The letter is half the image height, so a 30-pixel icon gets 15-pixel text.
    font.setPixelSize(size.height() / 2);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, letter);
  }
  // Painting has to be finished before the image is saved.
  p.end();
  const QString path = g_root + logical;
  QDir().mkpath(path.left(path.lastIndexOf('/')));
  return image.save(path, "PNG");
}

// A down arrow for the combo boxes.
bool Arrow(const QString& logical, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 110, 200));
  const int w = size.width();
  const int h = size.height();
  // For 18 by 38 the corners are (2, 14), (16, 14) and (9, 24). As y grows downwards, the third
  // one is the tip.
  p.drawPolygon(QPolygon({QPoint(2, h / 2 - 5), QPoint(w - 2, h / 2 - 5), QPoint(w / 2, h / 2 + 5)}));
  p.end();
  const QString path = g_root + logical;
  QDir().mkpath(path.left(path.lastIndexOf('/')));
  return image.save(path, "PNG");
}

// The values go into the attributes unescaped, so callers must pass text without quotes,
// ampersands or angle brackets.
QByteArray Item(const char* id, const char* name, const char* action) {
  return QByteArray("  <item id_name=\"") + id + "\" display_name=\"" + name + "\" click_action=\"" + action +
         "\" user_level=\"user\"/>\n";
}

QByteArray Menu(const QByteArray& items) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_menu>\n" + items + "</root_menu>\n";
}

// "key" = "translation" lines.
QByteArray Language(const char* name, const char* const (*pairs)[2], std::size_t count) {
  QByteArray text = QByteArray("Name = ") + name + "\nFONT = DejaVu Sans\n";
  // With count 0 the pairs pointer isn't touched, so a language without translations may pass
  // nullptr.
  for (std::size_t i = 0; i < count; ++i)
    text += QByteArray("\"") + pairs[i][0] + "\" = \"" + pairs[i][1] + "\"\n";
  return text;
}

const char* const kGerman[][2] = {
    {"Welcome", "Willkommen"},
    {"Next", "Weiter"},
    {"Back", "Zurück"},
    {"Status", "Status"},
    {"Enter", "Öffnen"},
    {"Save", "Sichern"},
    {"OK", "OK"},
    {"Network", "Netzwerk"},
    {"Auto Provision", "Autom. Provisionierung"},
    {"Rebooting", "Neustart"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <root> [name=value ...]\n", argv[0]);
    return 2;
  }
  // The last argument 0 keeps a platform already chosen in the environment. This has to come
  // before the application object, which loads the platform plugin when it is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Drawing text with QPainter needs this object. It takes argc by reference and removes the
  // options Qt itself knows, so the code below sees the remaining arguments.
  QGuiApplication app(argc, argv);
  g_root = QString::fromLocal8Bit(argv[1]);
  bool ok = WriteThemeImages(argv[1]);

  // The style's images under the names the setup program gives them.
  const QString theme = QStringLiteral("/phone/resource/theme/default/image/");
  // The call stands to the left of "&& ok" here and below, so it still runs after an earlier
  // failure.
  ok = Arrow(theme + "widget/combox/combox_down_arrow_n.png", QSize(18, 38)) && ok;
  ok =
      Image(theme + "widget/radiobox/radiobox_selected.png", QSize(28, 28), QColor(30, 110, 200), "", true) &&
      ok;
  ok = Image(theme + "widget/radiobox/radiobox_noselected.png", QSize(28, 28), QColor(230, 238, 247), "",
             true) &&
       ok;
  for (const char* name : {"left1", "left2", "right1", "right2"})
    ok = Image(theme + "arrows/arrows_" + name + ".png", QSize(33, 33), QColor(30, 110, 200), "", true) && ok;
  // The soft keys carry white text: dark key images under it.
  ok = Image(theme + "button/btn_softkey.png", QSize(190, 50), QColor(40, 70, 115), "", false) && ok;
  ok = Image(theme + "button/btn_softkey_press.png", QSize(190, 50), QColor(70, 110, 170), "", false) && ok;
  // One icon per status id (the status bar names them status_<id>.png).
  const char* letters = "?ADFMRLSVNTPCWIKHEB";
  // The id indexes letters directly: position 0 is the unused "?", id 1 takes A and id 18 the
  // final B. Raising the limit needs a longer string.
  for (int id = 1; id <= 18; ++id) {
    // The modulo keeps the hue in the range 0 to 359: id 1 gives 47, and id 8 gives 376 - 360 =
    // 16. The 18 hues all differ.
    const QColor colour = QColor::fromHsv((id * 47) % 360, 170, 200);
    ok = Image(theme + QString("icon/status_%1.png").arg(id), QSize(30, 30), colour,
               QString(QChar(letters[id])), true) &&
         ok;
  }

  // The menus of the setup pages; a sub-page action names its dialog.
  ok = Write("/config/menu/menu.xml",
             Menu(Item("network", "Network", "OpenPage(zero_network_list.xml)") +
                  Item("autop", "Auto Provision", "OpenPage(auto_provision_list.xml)") +
                  Item("status", "Status", "OpenPage(zero_status_list.xml)"))) &&
       ok;
  // This name and those of the next two menu files must match the OpenPage arguments in menu.xml.
  ok = Write("/config/menu/zero_network_list.xml",
             Menu(Item("wan", "WAN Port", "OpenSubPage(CDlgNetworkWANPort)") +
                  Item("vlan", "VLAN", "OpenSubPage(CDlgNetwork_VLAN)") +
                  Item("webserver", "Web Server", "OpenSubPage(CDlgNetworkWebServer)") +
                  Item("8021x", "802.1x", "OpenSubPage(CDlgNetworkX_Mode)") +
                  Item("vpn", "VPN", "OpenSubPage(CDlgNetwork_VPN)"))) &&
       ok;
  ok = Write("/config/menu/auto_provision_list.xml",
             Menu(Item("server", "Provisioning Server", "OpenSubPage(CDlgAutoProvision)"))) &&
       ok;
  ok = Write("/config/menu/zero_status_list.xml",
             Menu(Item("general", "General", "OpenSubPage(CDlgStatusGeneral)") +
                  Item("phone", "Phone", "OpenSubPage(CDlgStatusPhone)") +
                  Item("net", "Network", "OpenSubPage(CDlgStatusNetwork)") +
                  Item("accounts", "Accounts", "OpenSubPage(CDlgStatusAccounts)"))) &&
       ok;

  // Two GUI languages.
  ok = Write("/phone/resource/language/0.GUI.English.lang", Language("English", nullptr, 0)) && ok;
  // The row count is computed from the array, so rows can be added to kGerman without a change
  // here.
  ok = Write("/phone/resource/language/1.GUI.Deutsch.lang",
             Language("Deutsch", kGerman, sizeof kGerman / sizeof kGerman[0])) &&
       ok;

  ok = Write("/config/data/AutoDST.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DSTData>\n"
             "  <DST szTime=\"0\" szZone=\"London\" iType=\"1\" szStart=\"3/5/7/1\" szEnd=\"10/5/7/2\" "
             "szOffset=\"60\"/>\n"
             "  <DST szTime=\"+1\" szZone=\"Berlin\" iType=\"1\" szStart=\"3/5/7/2\" szEnd=\"10/5/7/3\" "
             "szOffset=\"60\"/>\n"
             "</DSTData>\n") &&
       ok;

  // Arguments are appended after these defaults, so one that repeats a name adds a second line and
  // doesn't replace the first.
  QByteArray config =
      "LanguageGuiLang=English\nZeroActive=1\nPhoneModel=DP10\nPhoneFirmware=2.1.0.10\nPhoneProductId=23\n";
  QByteArray factory = "[Redirect]\n";
  for (int i = 2; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    // The test "<= 0" rejects both a missing "=" (-1) and an empty name (0), while "a=" passes
    // with an empty value. A newline would turn one argument into several lines of the file.
    if (arg.indexOf('=') <= 0 || arg.contains('\n')) {
      std::fprintf(stderr, "not a name=value argument: %s\n", argv[i]);
      return 2;
    }
    // The prefix includes the "=", so a longer name such as strServer2 still goes to the
    // configuration.
    if (arg.startsWith("strServer="))
      factory += arg + "\n";
    else
      config += arg + "\n";
  }
  ok = Write("/config/system/config.ini", config) && ok;
  ok = Write("/phone/factory/system/system.ini", factory) && ok;
  if (!ok) std::fprintf(stderr, "cannot write the sample root under %s\n", argv[1]);
  return ok ? 0 : 1;
}
