// Screenshot of the message boxes and a menu page at the screen's 800 x 480:
//   glavin_box_shots <root folder> <output.png>
// Draws the theme images under the root and composes, on one 800 x 480
// picture per kind, the note, the Cancel box, the OK/Cancel box, the
// voice-mail box and a menu page with its arrows: <output>-note.png, ...
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Glavin/menuview.h"
#include "Glavin/msgbox.h"
#include "Glavin/mystyle.h"
#include "qyx/root.h"
#include "shot_page.h"
#include "theme_images_tool.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <root folder> <output prefix>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  qyx::SetRoot(argv[1]);
  if (!WriteThemeImages(argv[1])) return 1;
  QApplication::setStyle(new qMyStyle);
  const QString prefix = QString::fromLocal8Bit(argv[2]);
  QWidget screen;
  screen.resize(800, 480);
  bool ok = true;

  struct Kind {
    const char* name;
    MSGBOX_TYPE type;
  };
  for (const Kind& k :
       {Kind{"note", MSGBOX_NOTE}, Kind{"cancel", MSGBOX_CANCEL}, Kind{"okcancel", MSGBOX_OK_CANCEL}}) {
    auto* box = new CDlgMessageBox(&screen);
    box->SetMessageBoxType("Note", "The settings were saved and take effect at once.", k.type, nullptr, 0);
    ok = SaveOnScreen(box, prefix + "-" + k.name + ".png") && ok;
    delete box;
  }
  auto* voice = new CDlgVoiceMailMessageBox(&screen);
  voice->SetVoiceMailMessageBox("Voice Mail", "2 new messages. Call the voice mail box?", nullptr, 0);
  ok = SaveOnScreen(voice, prefix + "-voicemail.png") && ok;
  delete voice;

  // A menu page of 8 rows in a 1 x 6 grid with its arrows.
  std::vector<std::unique_ptr<MenuItemData>> items;
  std::list<MenuItemData*> pointers;
  for (const char* name :
       {"Status", "Features", "Basic", "Advanced", "Call History", "Directory", "Messages", "Display"}) {
    auto item = std::make_unique<MenuItemData>();
    item->m_strDisplayName = name;
    item->m_strClickAction = "OpenMenu(menu.xml)";
    pointers.push_back(item.get());
    items.push_back(std::move(item));
  }
  MenuItemListData list;
  list.m_strClickAction = "OpenMenu(menu_list.xml)";
  list.m_pItemList = &pointers;
  QWidget page;
  MakeScreenPage(page);
  CMenuView view(&page);
  view.setGeometry(100, 40, 600, 360);
  view.SetItemSize(QSize(590, 58));
  CMenuViewPageManager arrows(&view, &page);
  arrows.setGeometry(304, 410, 192, 50);
  view.LoadMenuItemData(&list);
  view.setMatrixGrid(1, 6);
  page.show();
  view.OnWidgetShow();
  QCoreApplication::processEvents();
  ok = page.grab().toImage().save(prefix + "-menu.png", "PNG") && ok;
  return ok ? 0 : 1;
}
