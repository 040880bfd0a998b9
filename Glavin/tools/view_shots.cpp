// Screenshots of the option box, the contact rows, the dial pad with the
// time and date editors, and a widget list of tip buttons, at the screen's
// 800 x 480:
//   glavin_view_shots <root folder> <output prefix>
// Draws the theme images under the root (a photo for the contact rows too)
// and saves <prefix>-optionbox.png, <prefix>-contacts.png,
// <prefix>-dialpad.png and <prefix>-widgetlist.png.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <cstdio>
#include <list>
#include <string>

#include "Glavin/contactitem.h"
#include "Glavin/mystyle.h"
#include "Glavin/numberpad.h"
#include "Glavin/optionbox.h"
#include "Glavin/switchpagelist.h"
#include "Glavin/timeedit.h"
#include "Glavin/widgetlist.h"
#include "qyx/root.h"
#include "shot_page.h"
#include "theme_images_tool.h"
#include "zintor/zintor.h"

namespace {

// A round contact photo outside the theme (the image manager's side).
std::string WritePhoto(const std::string& root) {
  std::string logical = "/data/contacts/photo/ann.png";
  QDir().mkpath(QString::fromStdString(root + "/data/contacts/photo"));
  QImage image(96, 96, QImage::Format_ARGB32);
  image.fill(QColor(230, 170, 120));
  QPainter p(&image);
  p.setBrush(QColor(120, 70, 40));
  p.drawEllipse(24, 12, 48, 48);
  p.end();
  image.save(QString::fromStdString(root + logical), "PNG");
  return logical;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <root folder> <output prefix>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  qyx::SetRoot(argv[1]);
  if (!WriteThemeImages(argv[1])) return 1;
  GetThemeManager()->LoadTheme("/phone/resource/theme/default/image/");
  QApplication::setStyle(new qMyStyle);
  const QString prefix = QString::fromLocal8Bit(argv[2]);
  bool ok = true;
  QWidget screen;
  screen.resize(800, 480);

  // Six options: the second chosen, the first current, page bar 1/2.
  std::list<OptionItemData> options;
  int i = 0;
  for (const char* name : {"Ring 1", "Ring 2", "Silent", "Vibrate", "Custom", "Classic"}) {
    OptionItemData d;
    d.m_nIndex = i++;
    d.m_strDisplayName = name;
    d.m_strAction = name;
    options.push_back(d);
  }
  auto* box = new CDlgOptionBox(options, &screen, 1, "OK", "Ring Type");
  box->List()->setCurrentRow(0);
  ok = SaveOnScreen(box, prefix + "-optionbox.png") && ok;
  delete box;

  // Twelve contact rows: call-log rows with photos, name-and-number rows,
  // check-mode rows.
  const std::string photo = WritePhoto(argv[1]);
  QWidget contacts;
  MakeScreenPage(contacts);
  for (int r = 0; r < 12; ++r) {
    auto* row = new CContactItem(&contacts);
    row->InitData();
    row->move(10 + (r % 4) * 195, 40 + (r / 4) * 90);
    row->SetContactName(QStringLiteral("Contact %1").arg(r + 1));
    row->SetPhoneNumber(QStringLiteral("0800 555 01%1").arg(r, 2, 10, QLatin1Char('0')));
    row->SetContactPhoto(QString::fromStdString(photo));
    row->GetInfoLabel()->SetShowTime(QStringLiteral("12-%1 09:30").arg(10 + r));
    row->SetInfoType(r < 4 ? INFO_LABEL_PHOTO_TIME : INFO_LABEL_NAME_NUMBER);
    if (r >= 8) {
      row->m_bCheckMode = true;
      row->SetSelectedIcon(r % 2 == 0);
    }
  }
  ok = SaveOnScreen(&contacts, prefix + "-contacts.png") && ok;

  // The dial pad with a time and a date editor above it.
  QWidget dial;
  MakeScreenPage(dial);
  NumberPad pad(&dial);
  pad.setGeometry(205, 150, 390, 276);
  TimeEditFrame time(&dial);
  time.setGeometry(150, 60, 205, 34);
  time.m_pEditHour->setText("7");
  time.m_pEditMinute->setText("30");
  time.checkTime();
  DataEditFrame date(&dial);
  date.setGeometry(445, 60, 205, 34);
  date.m_pEditYear->setText("2024");
  date.m_pEditMonth->setText("2");
  date.m_pEditDay->setText("30");
  date.checkDate();
  ok = SaveOnScreen(&dial, prefix + "-dialpad.png") && ok;

  // A strip of tip buttons from the left, one inserted at the front.
  QWidget strip;
  MakeScreenPage(strip);
  qWidgetList list(&strip, qWidgetList::ITEM_ALIGN_LEFT, QRect(10, 380, 780, 90));
  qWidgetListItemDataBase record;
  record.m_nType = 3;
  record.m_nWidth = 130;
  record.m_nHeight = 90;
  record.m_strNormalImage = "/phone/resource/theme/default/image/icon/icon_menu.png";
  record.m_strPressedImage = record.m_strNormalImage;
  for (const char* text : {"Missed", "Voice Mail", "Forward"}) {
    record.m_strName = text;
    record.m_strText = text;
    list.AddItem(&record, -1);
  }
  record.m_strName = "DND";
  record.m_strText = "DND";
  list.AddItem(&record, 0);
  ok = SaveOnScreen(&strip, prefix + "-widgetlist.png") && ok;
  return ok ? 0 : 1;
}
