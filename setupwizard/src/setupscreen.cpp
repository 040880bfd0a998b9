/*
 * Runs a fixed-size frameless window made of a status bar, a title, a page area and four soft
 * keys, and keeps a stack of dialogs of which the last is visible. Each change to the stack ends
 * in ShowTop, which takes title, key labels and focus from the top page and paints at once.
 * Presses arrive through the event filter (F1 to F4) or OnSoftKey (the on-screen buttons), and
 * both give the top page an index from 0 to 3. That page may change the stack during the call, so
 * neither uses the page afterwards.
 */
#include "setupwizard/setupscreen.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <cstdlib>

#include "Glavin/datetimelabel.h"
#include "Glavin/guihelper.h"
#include "Glavin/softkeybar.h"
#include "Glavin/statusbar.h"
#include "Setting/status.h"
#include "Sorvel/statusmanager.h"
#include "ondrel/ondrel.h"
#include "qyx/trace.h"
#include "setupwizard/dialogfactory.h"

namespace {

constexpr int kBarHeight = 50;
constexpr int kTitleHeight = 44;
const QColor kScreenColour(90, 110, 140);
const QColor kBarColour(30, 40, 60);
// %1 is the state's id: id 7 loads status_7.png.
constexpr const char* kStatusIconFormat = "/phone/resource/theme/default/image/icon/status_%1.png";

// Without autoFillBackground a plain child widget would let its parent's colour through. The
// palette is copied and changed so that its other roles stay.
void Paint(QWidget* w, const QColor& colour) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, colour);
  w->setPalette(pal);
}

}  // namespace

// The page area starts at y = 50 + 44 = 94 and leaves another 50 at the bottom for the soft keys.
// Pages also lay themselves out by it before PushPage has given them a size.
QRect SetupPageArea() {
  return QRect(0, kBarHeight + kTitleHeight, CSetupScreen::kWidth,
               CSetupScreen::kHeight - 2 * kBarHeight - kTitleHeight);
}

CSetupScreen::CSetupScreen() : QWidget(nullptr, Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("CSetupScreen"));
  setFixedSize(kWidth, kHeight);
  move(0, 0);
  Paint(this, kScreenColour);
  setCursor(Qt::BlankCursor);
  setFocusPolicy(Qt::StrongFocus);

  auto* top = new QWidget(this);
  top->setGeometry(0, 0, kWidth, kBarHeight);
  Paint(top, kBarColour);
  m_pStatusBar = new frmStatusBar(top);
  m_pStatusBar->move(0, 0);
  Paint(m_pStatusBar, kBarColour);
  m_pStatusBar->SetTimeFmt(0, 1);
  setFontStyle(12, 75, m_pStatusBar->DateTime(), true);
  PhoneStatusData identity;
  // Stays the caption when the phone status cannot be read or has no model.
  QString caption = QStringLiteral("Setup");
  if (NS_SETTING::CStatusController::GetInstance()->GetPhoneStatusData(&identity) && !identity.model.empty())
    caption = QString::fromStdString(identity.model);
  m_pStatusBar->SetAccountCaption(caption);

  m_pTitle = new QLabel(this);
  m_pTitle->setObjectName(QStringLiteral("setupTitle"));
  m_pTitle->setGeometry(0, kBarHeight, kWidth, kTitleHeight);
  m_pTitle->setAlignment(Qt::AlignCenter);
  setFontStyle(18, 75, m_pTitle, true);
  QPalette titlePal = m_pTitle->palette();
  titlePal.setColor(QPalette::WindowText, Qt::white);
  m_pTitle->setPalette(titlePal);

  m_pArea = new QWidget(this);
  m_pArea->setGeometry(SetupPageArea());

  m_pSoftKeyBar = new qSoftKeyBar(this);
  m_pSoftKeyBar->setGeometry(0, kHeight - kBarHeight, kWidth, kBarHeight);
  for (int i = 0; i < 4; ++i) {
    m_keys[i] = new qSoftButton(QString(), this, SLOT(OnSoftKey(qSoftButton*)));
    // The name carries the key's index as text; OnSoftKey turns it back into a number.
    m_keys[i]->m_strName = QString::number(i);
    m_pSoftKeyBar->SetButton(i, m_keys[i]);
  }
  m_pSoftKeyBar->UpdateButton2UI();
  // Installed on the application, not on this window, because a key press goes to the focused
  // child first.
  if (qApp != nullptr) qApp->installEventFilter(this);
}

CSetupScreen::~CSetupScreen() {
  // qApp is null if the application object is already gone.
  if (qApp != nullptr) qApp->removeEventFilter(this);
  // Deleting a page also takes it out of m_pArea's children, so Qt does not delete it a second
  // time with the area.
  for (CBaseDialog* page : m_pages) delete page;
  m_pages.clear();
}

// The screen owns the page from here on. A null page changes nothing, not even the title or keys.
void CSetupScreen::PushPage(CBaseDialog* page) {
  if (page == nullptr) return;
  // setParent hides a widget, so the page stays invisible until ShowTop shows it.
  page->setParent(m_pArea);
  page->setGeometry(0, 0, m_pArea->width(), m_pArea->height());
  m_pages.push_back(page);
  ShowTop();
}

void CSetupScreen::ReplacePages(CBaseDialog* page) {
  std::vector<CBaseDialog*> old;
  // Emptying the stack first means PushPage finds no old page in it. The new page must not be one
  // of the old ones, as those are all deleted.
  old.swap(m_pages);
  for (CBaseDialog* p : old) DeletePage(p);
  PushPage(page);
}

void CSetupScreen::PopPage() {
  if (m_pages.empty()) return;
  CBaseDialog* page = m_pages.back();
  m_pages.pop_back();
  DeletePage(page);
  ShowTop();
}

void CSetupScreen::CloseZeroPages() {
  // Pages that stay keep their order: zero, menu, zero becomes just menu. m_pages still holds the
  // removed pointers until the swap, which works because DeletePage only schedules the deletion.
  std::vector<CBaseDialog*> keep;
  for (CBaseDialog* p : m_pages) {
    if (p->IsZeroPage())
      DeletePage(p);
    else
      keep.push_back(p);
  }
  m_pages.swap(keep);
  ShowTop();
}

void CSetupScreen::DeletePage(CBaseDialog* page) {
  // Deletion waits for the event loop, so the page has to leave the display now.
  page->hide();
  // Later: the page may be the one whose soft key is being handled.
  page->deleteLater();
}

// Each call adds an entry to m_shown, even when the top page is the same as before.
void CSetupScreen::ShowTop() {
  for (CBaseDialog* p : m_pages) p->hide();
  CBaseDialog* top = TopPage();
  QStringList titles;
  if (top != nullptr) {
    titles = top->SoftKeyTitles();
    m_pTitle->setText(top->Title());
    top->show();
    top->raise();
    // Focus lands on the page's focus proxy if it has one, such as the user name field of the
    // credentials page.
    top->setFocus();
    m_shown.push_back(top->PageName());
  } else {
    m_pTitle->setText(QString());
    setFocus();
    m_shown.push_back("main window");
  }
  qyxTrace(1, "[Page] shown: %s", m_shown.back().c_str());
  // A list shorter than four leaves the remaining keys without a title: two titles fill keys 0 and
  // 1, and keys 2 and 3 are hidden below.
  for (int i = 0; i < 4; ++i) m_keys[i]->SetTitle(i < titles.size() ? titles[i] : QString());
  m_pSoftKeyBar->UpdateButton2UI();
  // A key without a title is not shown.
  for (int i = 0; i < 4; ++i) {
    if (m_keys[i]->m_strTitle.isEmpty())
      m_pSoftKeyBar->SetButtonHide(i);
    else
      m_pSoftKeyBar->SetButtonShow(i);
  }
  RefreshStatusIcons();
  PaintNow();
}

void CSetupScreen::RefreshStatusIcons() {
  TopPhoneStateList list;
  // The count goes in as the number of entries wanted and is read afterwards as the number to look
  // at.
  list.m_nCount = TopPhoneStateList::kDefaultEntries;
  std::vector<int> ids;
  if (Sorvel_GetTopStateList(&list)) {
    for (int i = 0; i < list.m_nCount; ++i)
      if (list.m_data[i].m_nId > 0) ids.push_back(list.m_data[i].m_nId);
  }
  // The order counts too: 3, 5 turning into 5, 3 rebuilds the icons. If the list cannot be read,
  // ids is empty and the old icons are removed.
  if (ids == m_icons) return;
  for (int id : m_icons) m_pStatusBar->DeleteItem(id, false);
  m_icons = ids;
  for (int id : ids)
    m_pStatusBar->AddItem(id, QString(), QString(), QString::fromLatin1(kStatusIconFormat).arg(id),
                          QSize(30, 30), false, -1);
}

void CSetupScreen::PaintNow() {
  // Pages put on the stack before the window is shown are neither painted nor saved as pictures.
  if (!isVisible()) return;
  // repaint draws now, not at the next pass of the event loop, and sync pushes the result to the
  // display. A "please wait" page thus appears even if its opener keeps working without returning
  // to the loop.
  repaint();
  QGuiApplication::sync();
  SaveDemoShot(m_shown.empty() ? std::string("main window") : m_shown.back());
}

// The demo (scripts/run-setupwizard.sh) asks for a picture of every page as
// it comes on top: PHONE_DEMO_SHOTS names the folder.
void CSetupScreen::SaveDemoShot(const std::string& name) {
  const char* dir = std::getenv("PHONE_DEMO_SHOTS");
  if (dir == nullptr || *dir == '\0') return;
  // Numbers go on from the pictures already there (a start after a reboot).
  if (m_nShots == 0) m_nShots = QDir(QString::fromLocal8Bit(dir)).entryList({QStringLiteral("*.png")}).size();
  QString file = QString::fromStdString(name);
  // Each run of other characters becomes one underscore, so "main window" is saved as main_window
  // and brackets in a page name do no harm.
  file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
  // With three pictures in the folder the next one is 04-zero_main.png; from 100 on the number
  // simply gets wider.
  file = QStringLiteral("%1/%2-%3.png")
             .arg(QString::fromLocal8Bit(dir))
             .arg(++m_nShots, 2, 10, QChar('0'))
             .arg(file);
  if (!grab().save(file, "PNG")) qyxTrace(1, "[Page] cannot save %s", file.toLocal8Bit().constData());
}

// F1 to F4 are the soft keys wherever the focus is in the window (before a
// focused field sees them: a combo box would open its list on F4).
bool CSetupScreen::eventFilter(QObject* watched, QEvent* e) {
  // False lets the event travel on to its receiver; true ends it here.
  if (e->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(e);
  if (key->key() < Qt::Key_F1 || key->key() > Qt::Key_F4) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Qt hands a key to the native window object before the focused widget. That object is no
  // QWidget, so it passes here and one press acts once. Other top-level windows keep their F keys.
  if (widget == nullptr || widget->window() != this) return false;
  // A held key acts once, and its repeats still do not reach the focused field.
  if (key->isAutoRepeat()) return true;
  CBaseDialog* top = TopPage();
  if (top != nullptr) {
    // F3 gives index 2, while the trace counts from 1 and says 3.
    const int index = key->key() - Qt::Key_F1;
    qyxTrace(2, "[Page] %s: soft key %d", top->PageName().c_str(), index + 1);
    top->OnSoftKey(index);
  }
  return true;
}

void CSetupScreen::OnSoftKey(qSoftButton* button) {
  CBaseDialog* top = TopPage();
  if (button == nullptr || top == nullptr) return;
  top->OnSoftKey(button->m_strName.toInt());
}

// ---- The UI manager's functions in this process -------------------------------

void Ondrel_Init() { CSetupScreen::GetInstance(); }

// The window must be visible before ShowTop, or PaintNow would return without drawing. With no
// page on the stack this records "main window".
void Ondrel_ShowMainWnd() {
  CSetupScreen* screen = CSetupScreen::GetInstance();
  screen->show();
  screen->raise();
  screen->activateWindow();
  screen->ShowTop();
}

// An empty stack counts as no zero page.
bool LogicOndrel_IsTopWndZero() {
  CBaseDialog* top = CSetupScreen::GetInstance()->TopPage();
  return top != nullptr && top->IsZeroPage();
}
