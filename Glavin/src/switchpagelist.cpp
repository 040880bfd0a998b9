// The paged list views.
#include "Glavin/switchpagelist.h"

#include <QMouseEvent>
#include <QPixmap>

#include "Glavin/guihelper.h"
#include "zintor/zintor.h"

namespace {

// Shows a list widget as pages of a grid by hiding the rows outside the current page, and turns
// mouse presses into click and long-press signals that carry an item's action text. Rows count
// from 0 and pages from 1, and paging needs a grid set by setMatrixGrid. The derived list also
// colours the current item, remembers the row selected before it and has a click signal of its
// own.
constexpr int kLongPressMs = 2000;

// Null text becomes an empty string, so the setters accept it.
QString Latin1(const char* text) { return text == nullptr ? QString() : QString::fromLatin1(text); }

}  // namespace

// ---- item ------------------------------------------------------------------------

CSwitchPageListViewItem::CSwitchPageListViewItem() : QObject(nullptr), QListWidgetItem() {
  setObjectName(QStringLiteral("CSwitchPageListViewItem"));
}

void CSwitchPageListViewItem::SetClickAction(const char* text) { m_strClickAction = Latin1(text); }
void CSwitchPageListViewItem::SetLongPressAction(const char* text) { m_strLongPressAction = Latin1(text); }
void CSwitchPageListViewItem::SetShowName(const char* text) { m_strShowName = Latin1(text); }

// ---- view ------------------------------------------------------------------------

CSwitchPageListView::CSwitchPageListView(QWidget* parent) : QListWidget(parent) {
  setAutoFillBackground(true);
  SetQListWidgetTransparent(this);
  SetQListWgtNormalProperty(this);
  m_timerLongPress.setSingleShot(false);
  connect(this, SIGNAL(itemPressed(QListWidgetItem*)), this, SLOT(OnItemPressed(QListWidgetItem*)));
  connect(this, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnItemClicked(QListWidgetItem*)));
  connect(&m_timerLongPress, SIGNAL(timeout()), this, SLOT(OnLongPressTimer()));
  SetTextColor(Qt::white, Qt::white);
}

void CSwitchPageListView::SetTextColor(const QColor& clrHighlighted, const QColor& clrNormal) {
  QPalette pal = palette();
  const QBrush first(clrHighlighted, Qt::SolidPattern);
  const QBrush second(clrNormal, Qt::SolidPattern);
  pal.setBrush(QPalette::Inactive, QPalette::HighlightedText, first);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
      pal.setBrush(group, role, second);
  pal.setBrush(QPalette::Disabled, QPalette::HighlightedText, second);
  pal.setBrush(QPalette::Disabled, QPalette::ToolTipText, second);
  setPalette(pal);
}

void CSwitchPageListView::setMatrixGrid(int x, int y) {
  if (x <= 0 || y <= 0) return;
  m_nMatrixX = x;
  m_nMatrixY = y;
  // The cell size comes from the size the view has now, so its geometry must be set first. A view
  // 480 wide with 4 columns gets cells of 120 - 2 = 118.
  setGridSize(QSize(width() / x - 2, height() / y - 2));
  ShowPage(1);
}

int CSwitchPageListView::GetPageCount() const {
  const long long n = static_cast<long long>(m_nMatrixX) * m_nMatrixY;
  if (n <= 0) return 0;
  const long long c = count();
  // Rounds up: 9 items on pages of 8 give (9 + 7) / 8 = 2, and no items give 0. The wider type
  // keeps the product of the two grid sizes from overflowing.
  return static_cast<int>((c + n - 1) / n);
}

void CSwitchPageListView::ShowPage(int nPage) {
  if (nPage < 1 || nPage > GetLastPageIndex() || GetPageCount() == 0) return;
  // Sent before the current page is stored and the rows change, so a receiver that needs the new
  // page must use the argument.
  emit PageChange(nPage);
  m_nCurrentPage = nPage;
  const int n = m_nMatrixX * m_nMatrixY;
  // With 8 items to a page, page 2 starts at row 8 and shows rows 8 to 15.
  ShowItems((nPage - 1) * n, n);
}

void CSwitchPageListView::ShowItems(int nFirst, int nCount) {
  const int rows = count();
  for (int r = 0; r < rows; ++r) setRowHidden(r, r < nFirst || r > nFirst + nCount - 1);
}

void CSwitchPageListView::PageDown() {
  // The last page is followed by the first, and PageUp wraps the other way.
  ShowPage(m_nCurrentPage == GetLastPageIndex() ? GetFirstPageIndex() : m_nCurrentPage + 1);
}

void CSwitchPageListView::PageUp() {
  ShowPage(m_nCurrentPage == GetFirstPageIndex() ? GetLastPageIndex() : m_nCurrentPage - 1);
}

void CSwitchPageListView::SetCurrentItem(int nRow) {
  if (nRow < 0 || nRow >= count()) return;
  const int n = m_nMatrixX * m_nMatrixY;
  if (n > 0) {
    // With 8 items to a page, row 9 is on page 9 / 8 + 1 = 2. That page is shown first, so the row
    // is not hidden when it becomes current.
    const int page = nRow / n + 1;
    if (page != m_nCurrentPage) ShowPage(page);
  }
  setCurrentRow(nRow);
}

// Selects the first item with this action; if none matches, the selection stays as it was.
void CSwitchPageListView::SetCurrentItem(const QString& strAction) {
  for (int r = 0; r < count(); ++r)
    if (ItemOf(item(r))->GetClickAction() == strAction) {
      SetCurrentItem(r);
      return;
    }
}

QString CSwitchPageListView::GetCurrentItemDisplayName() const {
  QListWidgetItem* current = currentItem();
  return current == nullptr ? QString() : ItemOf(current)->GetShowName();
}

void CSwitchPageListView::OnItemPressed(QListWidgetItem* pItem) {
  // Each press starts a new 2000 ms count and clears the mark left by the last long press.
  m_bLongPressed = false;
  m_timerLongPress.start(kLongPressMs);
  m_pPressedItem = pItem;
}

void CSwitchPageListView::OnLongPressTimer() {
  // The timer repeats, so it is stopped here to report one press once.
  m_timerLongPress.stop();
  m_bLongPressed = true;
  QListWidgetItem* current = currentItem();
  // A long press counts only if the pressed item is still the current one. If the selection has
  // moved on, the item now current is deselected and no signal is sent.
  if (current == m_pPressedItem) {
    if (current != nullptr && isVisible()) emit ItemLongPressed(ItemOf(current)->GetLongPressAction());
  } else if (current != nullptr) {
    current->setSelected(false);
  }
}

// A click before the 2000 ms are over cancels the long press. If it has already fired, its handler
// has stopped the timer.
void CSwitchPageListView::EndLongPress() {
  if (!m_bLongPressed) m_timerLongPress.stop();
}

void CSwitchPageListView::OnItemClicked(QListWidgetItem* pItem) {
  EndLongPress();
  if (pItem != nullptr && isVisible()) emit ItemClicked(ItemOf(pItem)->GetClickAction());
}

// ---- list ------------------------------------------------------------------------

CSwitchPageList::CSwitchPageList(QWidget* parent) : CSwitchPageListView(parent) {
  connect(this, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)), this,
          SLOT(OnCurrentItemChange(QListWidgetItem*, QListWidgetItem*)));
  SetTextColor(Qt::black, Qt::white);
}

void CSwitchPageList::SetItemBGImagePath(const char* pszPath) {
  if (pszPath != nullptr) m_pszItemBGImagePath = QByteArray(pszPath);
}

// Goes back to the row that was current before. That change is recorded too, so a second call
// returns again. With no earlier row the value is -1, which SetCurrentItem ignores.
void CSwitchPageList::RollackPreItem() { SetCurrentItem(m_nPreRow); }

void CSwitchPageList::OnCurrentItemChange(QListWidgetItem* current, QListWidgetItem* previous) {
  m_nPreRow = previous != nullptr ? row(previous) : -1;
  // The row is recorded before this test, so going back works without the drawing. The
  // CurrentItemChange signal below is sent only with it.
  if (!m_bAutoDrawItemBackground) return;
  if (previous != nullptr) {
    previous->setData(Qt::BackgroundRole, QBrush());
    previous->setData(Qt::ForegroundRole, QBrush(QColor(255, 255, 255, 255), Qt::SolidPattern));
  }
  if (current != nullptr) {
    QPixmap* picture = GetThemeManager()->GetPixmap(m_pszItemBGImagePath.constData());
    // A picture the theme manager does not return leaves the item without a background brush.
    current->setData(Qt::BackgroundRole, picture != nullptr ? QBrush(*picture) : QBrush());
    current->setData(Qt::ForegroundRole, QBrush(QColor(0, 0, 0, 255), Qt::SolidPattern));
    emit CurrentItemChange(ItemOf(current)->GetClickAction());
  }
}

// Sends ItemClick where the base view sends ItemClicked, and does so without asking whether the
// view is visible.
void CSwitchPageList::OnItemClicked(QListWidgetItem* pClickitem) {
  EndLongPress();
  if (pClickitem != nullptr) emit ItemClick(ItemOf(pClickitem)->GetClickAction());
}

void CSwitchPageList::mousePressEvent(QMouseEvent* e) {
  if (e != nullptr) {
    QListWidgetItem* current = currentItem();
    // Reports a press on the item that is already current, for which currentItemChanged would not
    // fire. It must come before the base handler, which may make the pressed item current.
    if (current != nullptr && visualItemRect(current).contains(e->pos()))
      emit ClickSelectItem(ItemOf(current)->GetClickAction());
  }
  QAbstractItemView::mousePressEvent(e);
}
