#pragma once
// Lists that never scroll: an X x Y matrix of items shown page by page,
// with wrap-around, a 2000 ms long press, and signals carrying the items'
// action texts. CSwitchPageList adds the current-item background and
// colours, presses on the current item and a return to the previous row.
// Every item placed in these views is a CSwitchPageListViewItem. GUI thread
// only.
#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QListWidgetItem>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

class CSwitchPageListViewItem : public QObject, public QListWidgetItem {
  Q_OBJECT

 public:
  CSwitchPageListViewItem();

  QString GetClickAction() const { return m_strClickAction; }
  QString GetLongPressAction() const { return m_strLongPressAction; }
  QString GetShowName() const { return m_strShowName; }
  void SetClickAction(const char* text);
  void SetLongPressAction(const char* text);
  void SetShowName(const char* text);

 private:
  QString m_strClickAction;
  QString m_strLongPressAction;
  QString m_strShowName;
};

class CSwitchPageListView : public QListWidget {
  Q_OBJECT

 public:
  explicit CSwitchPageListView(QWidget* parent);

  void SetTextColor(const QColor& clrHighlighted, const QColor& clrNormal);
  // Columns and rows per page (both above 0); the grid follows the current
  // geometry; shows page 1.
  void setMatrixGrid(int x, int y);
  int GetMartrixX() const { return m_nMatrixX; }
  int GetMartrixY() const { return m_nMatrixY; }
  int GetPageCount() const;
  int GetFirstPageIndex() const { return 1; }
  int GetLastPageIndex() const { return GetPageCount(); }
  int GetCurrentPageIndex() const { return m_nCurrentPage; }
  void ShowPage(int nPage);
  void ShowItems(int nFirst, int nCount);
  // Switches to the row's page and makes it current; before any grid it
  // only makes the row current.
  void SetCurrentItem(int nRow);
  void SetCurrentItem(const QString& strAction);
  QString GetCurrentItemDisplayName() const;
  void SetItemSize(const QSize& size) { m_sizeItem = size; }
  void SetItemFont(const QFont& font) { m_fontItem = font; }

  // Read by tests.
  const QTimer& LongPressTimer() const { return m_timerLongPress; }

 signals:
  void ItemLongPressed(QString strLongPressAction);
  void ItemClicked(QString strClickAction);
  // The new page, before the switch.
  void PageChange(int nCurrent);

 public slots:
  void PageUp();
  void PageDown();

 protected slots:
  virtual void OnItemClicked(QListWidgetItem* pItem);
  virtual void OnItemPressed(QListWidgetItem* pItem);
  virtual void OnLongPressTimer();

 protected:
  static CSwitchPageListViewItem* ItemOf(QListWidgetItem* item) {
    return static_cast<CSwitchPageListViewItem*>(item);
  }
  // Ends long-press detection at a click.
  void EndLongPress();

  int m_nCurrentPage = 1;
  QTimer m_timerLongPress;
  int m_nMatrixX = 0;
  int m_nMatrixY = 0;
  QSize m_sizeItem{-1, -1};
  QFont m_fontItem;
  QListWidgetItem* m_pPressedItem = nullptr;
  bool m_bLongPressed = false;
};

class CSwitchPageList : public CSwitchPageListView {
  Q_OBJECT

 public:
  explicit CSwitchPageList(QWidget* parent);

  // The path is copied; null is ignored.
  void SetItemBGImagePath(const char* pszPath);
  void SetLineColor(const QColor& colour) { m_clrLine = colour; }
  void SetAutoDrawItemLine(bool on) { m_bAutoDrawItemLine = on; }
  void SetAutoDrawItemBackground(bool on) { m_bAutoDrawItemBackground = on; }
  void RollackPreItem();

  // Read by tests.
  int PreRow() const { return m_nPreRow; }
  const QByteArray& ItemBGImagePath() const { return m_pszItemBGImagePath; }

 signals:
  void CurrentItemChange(QString strLongPressAction);
  void ItemClick(QString strPressAction);
  void ClickSelectItem(QString strItemAction);

 protected slots:
  virtual void OnCurrentItemChange(QListWidgetItem* current, QListWidgetItem* previous);
  void OnItemClicked(QListWidgetItem* pClickitem) override;

 protected:
  void mousePressEvent(QMouseEvent* e) override;

  QColor m_clrLine{0, 0, 0, 255};
  QByteArray m_pszItemBGImagePath{"/phone/resource/theme/default/image/general/gen_select_bg1.png"};
  bool m_bAutoDrawItemBackground = true;
  bool m_bAutoDrawItemLine = true;
  int m_nPreRow = -1;
};
