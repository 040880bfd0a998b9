// The status bar and its items.
#include "Glavin/statusbar.h"

#include <QPalette>
#include <QPixmap>
#include <QTimer>

#include "Glavin/datetimelabel.h"
#include "Glavin/guihelper.h"
#include "qyx/root.h"
#include "qyx/trace.h"

namespace {

// Builds a status bar with a menu button, an account button, a date and time label and an area of
// icon items laid out in a row from its left or right edge. The list order is the order from that
// edge, with the fixed items first. Adding an item updates the one with the same id or places a
// new one, shifting others and hiding those pushed out; deleting closes the gap and shows items
// that fit again. Item buttons send signals that carry the button itself, and the bar passes
// clicks and long presses on to its owner.
const char kMenuIcon[] = "/phone/resource/theme/default/image/icon/icon_menu.png";
constexpr int kMargin = 12;  // before the first item and after each item
constexpr int kLongPressMs = 3000;

void SetRoleInAllGroups(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette pal = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, role, colour);
  widget->setPalette(pal);
}

// Rounds down for negative values too, where plain division rounds towards zero: -3 gives -2, not
// -1.
int FloorDiv2(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

// ---- STBPushButton -------------------------------------------------------------

STBPushButton::STBPushButton(QWidget* parent, int flashInterval)
    : qUIPushButton(parent), m_iFlashInterval(flashInterval) {
  setObjectName(QStringLiteral("STBPushButton"));
  setFocusPolicy(Qt::NoFocus);
  connect(this, SIGNAL(clicked()), this, SLOT(on_STBPushButton_clicked()));
  connect(this, SIGNAL(pressed()), this, SLOT(on_STBPushButton_pressed()));
  connect(this, SIGNAL(released()), this, SLOT(on_STBPushButton_released()));
  m_pLongPressTimer = new QTimer(this);
  connect(m_pLongPressTimer, SIGNAL(timeout()), this, SLOT(on_STBPushButton_longPress()));
  InitIconButton();
}

STBPushButton::~STBPushButton() = default;

void STBPushButton::InitIconButton() {
  // A negative interval means no blinking: no flash timer is created, so the other methods test
  // the pointer first.
  if (m_iFlashInterval < 0) return;
  m_pFlashTimer = new QTimer(this);
  connect(m_pFlashTimer, SIGNAL(timeout()), this, SLOT(OnTimeOut()));
  m_pFlashTimer->setSingleShot(false);
  m_pFlashTimer->start(m_iFlashInterval);
}

// Called before an item leaves the bar, because a running timer could show it again or report a
// press on it.
void STBPushButton::StopTimers() {
  m_pLongPressTimer->stop();
  if (m_pFlashTimer != nullptr) m_pFlashTimer->stop();
}

void STBPushButton::on_STBPushButton_clicked() { emit clicked(this); }

void STBPushButton::on_STBPushButton_pressed() {
  emit pressed(this);
  // The count starts at each press, and a release within 3000 ms cancels it.
  m_pLongPressTimer->start(kLongPressMs);
}

void STBPushButton::on_STBPushButton_released() {
  emit released(this);
  m_pLongPressTimer->stop();
}

void STBPushButton::on_STBPushButton_longPress() {
  // The timer is not single-shot, so it is stopped here to report a held button once. The click is
  // not suppressed: letting go over the button still emits clicked.
  m_pLongPressTimer->stop();
  emit longPress(this);
}

void STBPushButton::OnTimeOut() {
  // A stopped blink (a removed item) shows nothing again.
  if (m_pFlashTimer == nullptr || !m_pFlashTimer->isActive()) return;
  // isHidden tells whether the item itself was hidden. With isVisible, a hidden parent would look
  // like the off phase of the blink.
  if (!isHidden()) {
    hide();
    return;
  }
  // Only an item the icon area keeps comes back: one pushed out of the area
  // stays hidden until a removal moves it back in.
  QWidget* area = parentWidget();
  const int w = area != nullptr ? area->width() : 0;
  // In an area 285 wide, an item 20 wide at x 250 ends at 270 and may return, since the limit is
  // 285 - 12 = 273; at x 255 it ends at 275 and stays hidden.
  if (x() >= kMargin && x() + width() <= w - kMargin) show();
}

// ---- frmStatusBar ----------------------------------------------------------------

struct frmStatusBar::Form {
  QFrame* frmIconBar = nullptr;
};

frmStatusBar::frmStatusBar(STATUS_BAR_ALIGN_TYPE type, QWidget* parent) : QFrame(parent) {
  ui = new Form;
  m_eAlignType = type;
  Build();
}

frmStatusBar::frmStatusBar(QWidget* parent) : QFrame(parent) {
  ui = new Form;
  Build();
  m_eAlignType = STATUS_BAR_ALIGN_RIGHT;
}

frmStatusBar::~frmStatusBar() {
  delete ui;
  ui = nullptr;
}

void frmStatusBar::Build() {
  m_listItems.clear();
  if (objectName().isEmpty()) setObjectName(QStringLiteral("frmStatusBar"));
  resize(588, 50);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
  ui->frmIconBar = new QFrame(this);
  ui->frmIconBar->setObjectName(QStringLiteral("frmIconBar"));
  // The corners are inclusive, so the icon area is 285 by 50. The layout methods read these sizes
  // back from the widget.
  ui->frmIconBar->setGeometry(QRect(QPoint(300, 0), QPoint(584, 49)));
  ui->frmIconBar->setFrameShape(QFrame::StyledPanel);
  ui->frmIconBar->setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);

  m_pBtnAccount = new qUIPushButton(this);
  m_pBtnAccount->setGeometry(QRect(QPoint(110, 25), QPoint(309, 49)));
  m_pBtnAccount->setTransparent(true);
  m_pBtnAccount->m_iTextAlign = Qt::AlignLeft | Qt::AlignVCenter;
  m_pBtnAccount->setFocusPolicy(Qt::NoFocus);
  SetRoleInAllGroups(m_pBtnAccount, QPalette::ButtonText, Qt::white);
  setFontStyle(18, 75, m_pBtnAccount, true);
  connect(m_pBtnAccount, SIGNAL(clicked()), this, SLOT(on_btnAccount_clicked()));

  m_pBtnMenu = new qUIPushButton(this);
  m_pBtnMenu->setGeometry(QRect(QPoint(0, 0), QPoint(99, 49)));
  m_pBtnMenu->m_strIconImage = QString::fromUtf8(kMenuIcon);
  m_pBtnMenu->m_iIconAlign = Qt::AlignHCenter | Qt::AlignVCenter;
  m_pBtnMenu->setFocusPolicy(Qt::NoFocus);
  connect(m_pBtnMenu, SIGNAL(clicked()), this, SLOT(on_btnMenu_clicked()));

  // Removes the panel frames set above, from the bar here and from the icon area on the next line.
  setFrameStyle(0);
  ui->frmIconBar->setFrameStyle(0);

  m_pDateTime = new qDateTimeLabel(this);
  // The label takes rows 0 to 24 and the account button rows 25 to 49 of the same column.
  m_pDateTime->setGeometry(QRect(QPoint(110, 0), QPoint(309, 24)));
  SetRoleInAllGroups(m_pDateTime, QPalette::WindowText, Qt::white);
  m_iFixItemCount = 0;
}

QFrame* frmStatusBar::IconBar() const { return ui->frmIconBar; }

void frmStatusBar::SetAccountCaption(const QString& text) { m_pBtnAccount->setText(text); }

void frmStatusBar::setMenu3StatePic(const QString& normal, const QString& pressed, const QString& disabled) {
  m_pBtnMenu->m_strNormalImage = normal;
  m_pBtnMenu->m_strPressedImage = pressed;
  m_pBtnMenu->m_strDisabledImage = disabled;
}

void frmStatusBar::setMenuIcon(const QString& icon, int align) {
  if (icon != m_pBtnMenu->m_strIconImage) m_pBtnMenu->m_strIconImage = icon;
  // An alignment of 0 or less keeps the present one, so a caller can change the icon alone.
  if (align > 0 && align != m_pBtnMenu->m_iIconAlign) m_pBtnMenu->m_iIconAlign = align;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
void frmStatusBar::SetBackGroundImage(QString path) {
  QPixmap picture;
  // An empty path leaves the picture empty, which clears the former background.
  if (!path.isEmpty()) picture.load(QString::fromStdString(qyx::RealPath(path.toStdString())));
  QPalette pal = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, QPalette::Window, QBrush(picture));
  setPalette(pal);
}

void frmStatusBar::SetAlignType(STATUS_BAR_ALIGN_TYPE type) {
  const int value = static_cast<int>(type);
  // Values outside -2..3 are ignored. Items already placed do not move; the new type takes effect
  // at the next add or delete.
  if (value >= -2 && value <= 3) m_eAlignType = type;
}

// Only the count changes: the first entries of the list are treated as fixed from now on, and
// nothing is moved. The count may exceed the list size, so its users limit it.
void frmStatusBar::SetFixItemCount(int count) {
  if (count >= 0) m_iFixItemCount = count;
}

// Gives the shift a signed direction. MoveItem subtracts it and DeleteItem adds it, so
// right-aligned items move left to open a gap and right to close it, and left-aligned ones do the
// reverse. Any other type shifts nothing.
int frmStatusBar::GetItemOffsetCx(int cx) {
  if (m_eAlignType == STATUS_BAR_ALIGN_LEFT) return -cx;
  if (m_eAlignType == STATUS_BAR_ALIGN_RIGHT) return cx;
  return 0;
}

void frmStatusBar::SetTimeFmt(int dateType, int timeType) {
  if (m_pDateTime != nullptr) m_pDateTime->SetTimeFmtType(dateType, timeType);
}

int frmStatusBar::GetTimeFmt() { return m_pDateTime != nullptr ? m_pDateTime->GetTimeFmt() : -1; }

int frmStatusBar::GetDateFrm() { return m_pDateTime != nullptr ? m_pDateTime->GetDateFmt() : -1; }

STBPushButton* frmStatusBar::GetStatusItemByID(int id) {
  for (STBPushButton* item : m_listItems)
    if (item->m_iItemId == id) return item;
  return nullptr;
}

// Finds the place after the fixed items, or after all items when fixed is false, from the stored
// sizes and not from the widgets' positions. Right-aligned in an area of 285 by 50, with one
// counted item 20 wide, a new item of 24 by 24 has a = 12 + 20 + 12 = 44, so it covers x 217 to
// 240 and y 13 to 36.
QRect frmStatusBar::GetItemRect(QSize& size, bool fixed) {
  const int W = ui->frmIconBar->width();
  const int H = ui->frmIconBar->height();
  int a = kMargin;
  const int counted = fixed ? qMin(m_iFixItemCount, m_listItems.size()) : m_listItems.size();
  for (int i = 0; i < counted; ++i) a += m_listItems.at(i)->m_szItem.width() + kMargin;
  int top = FloorDiv2(H - size.height());
  if (top < 0) top = 0;
  const int bottom = top + size.height() - 1;
  if (m_eAlignType == STATUS_BAR_ALIGN_LEFT)
    return QRect(QPoint(a, top), QPoint(a + size.width() - 1, bottom));
  if (m_eAlignType == STATUS_BAR_ALIGN_RIGHT)
    return QRect(QPoint(W - a - size.width(), top), QPoint(W - a - 1, bottom));
  // Other alignment types have no layout, so the item gets an empty rectangle.
  return QRect(QPoint(0, 0), QPoint(-1, -1));
}

// Tells AddItem where a non-fixed item goes. 0 means it fits at the far end of the row. 1 means
// the row was full and the items behind the fixed ones have been shifted to open a gap there, so
// the newest item stays in view and those farthest from the edge drop out.
int frmStatusBar::CheckInsertSTBPushButton(const QSize& size) {
  const int W = ui->frmIconBar->width();
  int s = 0;
  for (STBPushButton* item : m_listItems) s += item->m_szItem.width() + kMargin;
  if (W >= s + size.width() + kMargin) return 0;
  MoveItem(m_iFixItemCount, size.width() + kMargin);
  return 1;
}

void frmStatusBar::MoveItem(int from, int delta) {
  const int W = ui->frmIconBar->width();
  const int d = GetItemOffsetCx(delta);
  for (int i = qMax(from, 0); i < m_listItems.size(); ++i) {
    STBPushButton* item = m_listItems.at(i);
    const int x = item->x() - d;
    // Right-aligned, a shift of 32 takes an item from x 40 to x 8, below the margin of 12, so it
    // is hidden. It is moved all the same, so that DeleteItem can later shift it back into view.
    if (x < kMargin || x + item->width() > W - kMargin) item->hide();
    item->move(x, item->y());
  }
}

int frmStatusBar::AddItem(STBPushButton*& item, bool fixed) {
  if (item == nullptr) return 0;
  item->m_strNormalImage = item->m_strIcon;
  item->m_strPressedImage = item->m_strIcon;
  item->m_strDisabledImage = item->m_strIcon;
  item->setTransparent(true);
  SetButtonIcon(item, item->m_strIcon.toUtf8().constData());
  SetButtonTransparent(item);
  // True when the item goes directly behind the fixed ones, which holds for each fixed item and
  // for a non-fixed one that found the row full.
  bool afterFixed = true;
  if (fixed)
    MoveItem(m_iFixItemCount, item->m_szItem.width() + kMargin);
  else
    afterFixed = CheckInsertSTBPushButton(item->m_szItem) == 1;
  // The place must be worked out before the item joins the list, or its own width would be
  // counted.
  item->setGeometry(GetItemRect(item->m_szItem, afterFixed));
  item->show();
  if (afterFixed) {
    // The minimum guards against a fixed count larger than the list, which SetFixItemCount allows.
    // A fixed item then raises the count, so it belongs to the leading group.
    m_listItems.insert(qMin(m_iFixItemCount, m_listItems.size()), item);
    if (fixed) ++m_iFixItemCount;
  } else {
    m_listItems.append(item);
  }
  return 1;
}

void frmStatusBar::UpdateExisting(STBPushButton* item, const QString& param1, const QString& param2,
                                  const QString& icon, QSize size, int flashInterval) {
  item->m_strParam1 = param1;
  item->m_strIcon = icon;
  item->m_strParam2 = param2;
  item->m_szItem = size;
  item->m_iFlashInterval = flashInterval;
  SetButtonIcon(item, icon.toUtf8().constData());
}

STBPushButton* frmStatusBar::CreateItem(int id, const QString& param1, const QString& param2,
                                        const QString& icon, QSize size, int flashInterval) {
  // The icon area becomes the parent: OnTimeOut measures the item against it, and it destroys
  // items that are still its children.
  auto* item = new STBPushButton(ui->frmIconBar, flashInterval);
  item->m_strParam1 = param1;
  item->m_strIcon = icon;
  item->m_strParam2 = param2;
  item->m_iItemId = id;
  item->m_szItem = size;
  connect(item, SIGNAL(clicked(qUIPushButton*)), this, SLOT(on_frmItem_clicked(qUIPushButton*)));
  connect(item, SIGNAL(pressed(qUIPushButton*)), this, SLOT(on_frmItem_pressed(qUIPushButton*)));
  connect(item, SIGNAL(released(qUIPushButton*)), this, SLOT(on_frmItem_released(qUIPushButton*)));
  connect(item, SIGNAL(longPress(qUIPushButton*)), this, SLOT(on_frmItem_LongPress(qUIPushButton*)));
  return item;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the exported signature stays as it is
int frmStatusBar::AddItem(int id, QString param1, QString param2, QString icon, QSize size, bool fixed,
                          int flashInterval) {
  // A known id is updated where it stands and keeps its place in the row; the fixed flag is not
  // looked at.
  if (STBPushButton* item = GetStatusItemByID(id)) {
    UpdateExisting(item, param1, param2, icon, size, flashInterval);
    item->m_strNormalImage = icon;
    item->m_strPressedImage = icon;
    item->m_strDisabledImage = icon;
    item->setTransparent(true);
    item->update();
    return 1;
  }
  STBPushButton* item = CreateItem(id, param1, param2, icon, size, flashInterval);
  return AddItem(item, fixed);
}

int frmStatusBar::AddItem(QSTBItem* items, int count, bool fixed) {
  if (items == nullptr || count < 1) return 0;
  int result = 1;
  for (int i = 0; i < count; ++i) {
    const QSTBItem& r = items[i];
    // An id repeated within the array finds the item made on the earlier pass and updates it.
    if (STBPushButton* item = GetStatusItemByID(r.iItemId)) {
      UpdateExisting(item, r.strParam1, r.strParam2, r.strIcon, r.szItem, r.iFlashInterval);
      continue;
    }
    STBPushButton* item =
        CreateItem(r.iItemId, r.strParam1, r.strParam2, r.strIcon, r.szItem, r.iFlashInterval);
    // A failed add makes the result 0, but the remaining entries are still handled.
    if (AddItem(item, fixed) != 1) result = 0;
  }
  return result;
}

int frmStatusBar::DeleteItem(int id, bool fixed) {
  int index = -1;
  for (int i = 0; i < m_listItems.size(); ++i)
    if (m_listItems.at(i)->m_iItemId == id) {
      index = i;
      break;
    }
  if (index < 0) return 0;
  const int p = index + 1;
  // The flag must match the item's group. With two fixed items, index 1 gives p = 2 and can be
  // deleted only as fixed; index 2 gives p = 3 and only as non-fixed.
  if (fixed ? p > m_iFixItemCount : p <= m_iFixItemCount) return 0;
  STBPushButton* item = m_listItems.at(index);
  // A removed item neither blinks back nor reports a long press.
  item->StopTimers();
  item->hide();
  const int W = ui->frmIconBar->width();
  // The reverse of the shift made on adding: removing a right-aligned item 20 wide moves the later
  // ones 32 to the right.
  const int d = GetItemOffsetCx(item->m_szItem.width() + kMargin);
  for (int i = index + 1; i < m_listItems.size(); ++i) {
    STBPushButton* later = m_listItems.at(i);
    const int x = later->x() + d;
    later->move(x, later->y());
    // Shown again where the area keeps an item (the rule that hides one).
    if (x >= kMargin && x + later->width() <= W - kMargin) later->show();
  }
  m_listItems.removeAt(index);
  // The removed item was one of the leading group, so the count must shrink or the next item would
  // become fixed.
  if (fixed) --m_iFixItemCount;
  return 1;
}

int frmStatusBar::DeleteAllItem() {
  // An empty list returns before the count is reset, so a value given by SetFixItemCount survives.
  if (m_listItems.isEmpty()) return 1;
  for (STBPushButton* item : m_listItems) {
    item->StopTimers();
    item->hide();
    // Later: the owner may clear the bar from an item's own click.
    item->deleteLater();
  }
  m_listItems.clear();
  m_iFixItemCount = 0;
  return 1;
}

void frmStatusBar::on_btnAccount_clicked() { emit clickedAccount(m_pBtnAccount); }
void frmStatusBar::on_btnMenu_clicked() { emit clickedMenu(m_pBtnMenu); }

void frmStatusBar::on_frmItem_clicked(qUIPushButton* pBtnItem) {
  // The class check lets a receiver of the signal treat the pointer as an STBPushButton.
  if (pBtnItem != nullptr && pBtnItem->inherits("STBPushButton")) emit clickedItem(pBtnItem);
}

// CreateItem connects to these two slots by name, so the connections would fail at run time
// without them.
void frmStatusBar::on_frmItem_pressed(qUIPushButton*) {}
void frmStatusBar::on_frmItem_released(qUIPushButton*) {}

void frmStatusBar::on_frmItem_LongPress(qUIPushButton* pBtnItem) {
  if (pBtnItem != nullptr && pBtnItem->inherits("STBPushButton")) emit longPressItem(pBtnItem);
}
