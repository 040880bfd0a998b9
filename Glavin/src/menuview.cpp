// The menu view and its page arrows.
#include "Glavin/menuview.h"

#include <QMouseEvent>
#include <QPixmap>

#include "Glavin/languagehelper.h"
#include "Glavin/titletranslate.h"
#include "Glavin/uipushbutton.h"
#include "qyx/trace.h"
#include "zintor/zintor.h"

namespace {

// Fills a paged list with rows built from menu entries and draws two arrow buttons that follow its
// page. SetItemData writes a row's content both for a new row and when a reload rewrites an
// existing one. The arrow widget drives the view through its PageUp and PageDown slots, and the
// view answers with PageChange, which is when the arrow icons are chosen again.
const char kSelectImage[] = "/phone/resource/theme/default/image/general/gen_select_bg1.png";
const char kUp1[] = "/phone/resource/theme/default/image/arrows/arrows_up1.png";
const char kUp2[] = "/phone/resource/theme/default/image/arrows/arrows_up2.png";
const char kDown1[] = "/phone/resource/theme/default/image/arrows/arrows_down1.png";
const char kDown2[] = "/phone/resource/theme/default/image/arrows/arrows_down2.png";

// The equality test saves a repaint when a page change leaves an arrow as it was, as in a move
// between two inner pages.
void SetIcon(qUIPushButton* button, const QString& icon) {
  if (button->m_strIconImage == icon) return;
  button->m_strIconImage = icon;
  button->update();
}

}  // namespace

// ---- item ------------------------------------------------------------------------

CMenuViewItem::CMenuViewItem() = default;

CMenuViewItem::CMenuViewItem(MenuItemData* item) { SetItemData(item); }

void CMenuViewItem::SetItemData(MenuItemData* item) {
  // A null entry leaves the row as it stands.
  if (item == nullptr) return;
  SetClickAction(item->m_strClickAction.c_str());
  SetShowName(item->m_strDisplayName.c_str());
  qyxTrace(3, "qt********%s", item->m_strClickAction.c_str());
  qyxTrace(3, "qt********%s", item->m_strDisplayName.c_str());
  // The action takes part in the decision as well as the name. Translation touches the visible
  // text only; SetShowName above has already been given the untranslated name.
  if (IsNeedTranslateByAction(TRAN_TEXT_MENU_ITEM, item->m_strDisplayName, item->m_strClickAction))
    setText(GetLanguageHelper()->TranslateText(item->m_strDisplayName.c_str()));
  else
    setText(QString::fromUtf8(item->m_strDisplayName.c_str()));
  SetLongPressAction(item->m_strLongClickAction.c_str());
}

// ---- view ------------------------------------------------------------------------

CMenuView::CMenuView(QWidget* parent) : CSwitchPageList(parent) {}

// addItem hands the row to the list, which deletes it unless takeItem removes it first.
void CMenuView::AppendRow(MenuItemData* item) {
  auto* row = new CMenuViewItem(item);
  row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  row->setData(Qt::SizeHintRole, m_sizeItem);
  row->setData(Qt::TextAlignmentRole, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter));
  addItem(row);
}

// Appends without clearing, so a second call adds its rows below the first ones. An empty list
// still returns true; only a missing one gives false.
bool CMenuView::LoadMenuItemData(const MenuItemListData* list) {
  if (list == nullptr || list->m_pItemList == nullptr) return false;
  int added = 0;
  for (MenuItemData* item : *list->m_pItemList) {
    if (added >= kMaxRows) break;
    AppendRow(item);
    ++added;
  }
  return true;
}

// Rewrites rows in place and then evens out the count. With 5 rows and 3 entries, rows 0 to 2 are
// rewritten and rows 4 and 3 deleted; with 3 rows and 5 entries, two rows are appended.
bool CMenuView::ReLoadMenuItemData(MenuItemListData* list) {
  if (list == nullptr || list->m_pItemList == nullptr) return false;
  int k = 0;
  for (MenuItemData* item : *list->m_pItemList) {
    if (k >= kMaxRows) break;
    // The cast below relies on the rows being CMenuViewItem objects, as AppendRow makes them.
    if (k < count())
      static_cast<CMenuViewItem*>(this->item(k))->SetItemData(item);
    else
      AppendRow(item);
    ++k;
  }
  while (count() > k) delete takeItem(count() - 1);
  // Drops the current row, which may now hold another entry; OnWidgetShow picks row 0 again.
  setCurrentRow(-1);
  return true;
}

void CMenuView::OnWidgetShow() {
  if (count() > 0) setCurrentRow(0);
  QListWidgetItem* current = currentItem();
  if (current == nullptr) return;
  QPixmap* picture = GetThemeManager()->GetPixmap(kSelectImage);
  current->setData(Qt::BackgroundRole, picture != nullptr ? QBrush(*picture) : QBrush());
  // The first row is handled as if it had been clicked.
  OnItemClicked(current);
}

void CMenuView::mousePressEvent(QMouseEvent* e) {
  if (e != nullptr && m_nMatrixY > 0) {
    const int y = e->pos().y();
    if (y > 0 && y < height() / m_nMatrixY) {
      // A press in the top row's strip selects the first row of the page without reaching the base
      // class. On page 3 with 5 rows a page that is row 10; in a view 250 high the strip is y 1 to
      // 49.
      const int rowOfPage = (m_nCurrentPage - 1) * m_nMatrixY;
      if (rowOfPage < count()) setCurrentRow(rowOfPage);
      return;
    }
  }
  CSwitchPageList::mousePressEvent(e);
}

// ---- page arrows -----------------------------------------------------------------

CMenuViewPageManager::CMenuViewPageManager(CMenuView* view, QWidget* parent)
    : QWidget(parent), m_pMenuView(view) {
  // Made before the null test, so both pointers are set even without a view.
  m_pBtnUp = new qUIPushButton(this);
  m_pBtnDown = new qUIPushButton(this);
  if (view == nullptr) return;
  m_pBtnUp->setFixedSize(96, 50);
  m_pBtnDown->setFixedSize(96, 50);
  m_pBtnUp->setGeometry(0, 0, 96, 50);
  m_pBtnDown->setGeometry(96, 0, 96, 50);
  m_pBtnUp->m_iIconAlign = Qt::AlignCenter;
  m_pBtnDown->m_iIconAlign = Qt::AlignCenter;
  m_pBtnUp->m_strNormalImage = QString::fromUtf8(kUp2);
  m_pBtnUp->m_strPressedImage = QString::fromUtf8(kUp1);
  m_pBtnUp->m_strDisabledImage = QString::fromUtf8(kUp1);
  m_pBtnDown->m_strNormalImage = QString::fromUtf8(kDown2);
  m_pBtnDown->m_strPressedImage = QString::fromUtf8(kDown1);
  m_pBtnDown->m_strDisabledImage = QString::fromUtf8(kDown1);
  connect(m_pBtnUp, SIGNAL(clicked()), view, SLOT(PageUp()));
  connect(m_pBtnDown, SIGNAL(clicked()), view, SLOT(PageDown()));
  // The view announces its pages as PageChange(int), before the switch,
  // with the new page.
  connect(view, SIGNAL(PageChange(int)), this, SLOT(OnMenuViewPageChange(int)));
}

void CMenuViewPageManager::OnMenuViewPageChange(int nCurrentPage) {
  if (m_pMenuView == nullptr) return;
  // At an end page the arrow takes the image also used for its disabled state, but the button
  // itself stays enabled.
  SetIcon(m_pBtnUp, nCurrentPage == m_pMenuView->GetFirstPageIndex() ? QString::fromUtf8(kUp1) : QString());
  SetIcon(m_pBtnDown,
          nCurrentPage == m_pMenuView->GetLastPageIndex() ? QString::fromUtf8(kDown1) : QString());
}
