#pragma once
// Menu pages as a paged list of text rows: one CMenuViewItem per menu item
// (its click action, long-press action and display name, shown translated
// or not by the title rule), at most 300 rows per item list, and the page
// arrows that go with a view. The classes only present; the page layer
// loads the items and handles the clicks. GUI thread only.
#include <QWidget>

#include "Glavin/switchpagelist.h"
#include "shared/menu/menu_records.h"

class qUIPushButton;

class CMenuViewItem : public CSwitchPageListViewItem {
  Q_OBJECT

 public:
  CMenuViewItem();
  explicit CMenuViewItem(MenuItemData* item);

  void SetItemData(MenuItemData* item);
};

class CMenuView : public CSwitchPageList {
  Q_OBJECT

 public:
  static constexpr int kMaxRows = 300;

  explicit CMenuView(QWidget* parent);

  // Selects row 0 and reports it as clicked.
  void OnWidgetShow();
  // Appends a row per item (the first 300); false for a null list.
  bool LoadMenuItemData(const MenuItemListData* list);
  // Refills the rows in place, appends or removes the rest; no current row.
  bool ReLoadMenuItemData(MenuItemListData* list);

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void AppendRow(MenuItemData* item);
};

// The up and down arrows of a menu view: they page it and show by their
// icons whether the first or the last page is shown.
class CMenuViewPageManager : public QWidget {
  Q_OBJECT

 public:
  CMenuViewPageManager(CMenuView* view, QWidget* parent);

  qUIPushButton* UpButton() const { return m_pBtnUp; }
  qUIPushButton* DownButton() const { return m_pBtnDown; }

 public slots:
  void OnMenuViewPageChange(int nCurrentPage);

 private:
  qUIPushButton* m_pBtnUp = nullptr;
  qUIPushButton* m_pBtnDown = nullptr;
  CMenuView* m_pMenuView = nullptr;
};
