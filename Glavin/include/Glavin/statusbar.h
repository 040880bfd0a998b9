#pragma once
// The status bar along the top of a screen: the menu button, the clock above
// the account button, and the icon area where the owner's status icons are
// shown as small buttons by numeric id. Fixed items keep the first places;
// ordinary items are appended while there is room, else pushed in after the
// fixed ones, moving the others outward (those leaving the area are hidden).
// Items can blink and report a press held for 3000 ms. The status bar lays
// out, shows and reports only. GUI thread only.
#include <QFrame>
#include <QList>
#include <QSize>
#include <QString>

#include "Glavin/uipushbutton.h"

class QTimer;
class qDateTimeLabel;

// Edge the items start from: 0 the left, 2 the right; other stored values
// place nothing.
enum STATUS_BAR_ALIGN_TYPE : int {
  STATUS_BAR_ALIGN_LEFT = 0,
  STATUS_BAR_ALIGN_RIGHT = 2,
};

// One status item.
class STBPushButton : public qUIPushButton {
  Q_OBJECT

 public:
  // flashInterval: blink period in ms; negative never blinks.
  STBPushButton(QWidget* parent, int flashInterval);
  ~STBPushButton() override;

  void InitIconButton();
  // Stops blinking and the long-press timer (an item leaving the bar).
  void StopTimers();

  int m_iItemId = 0;
  QString m_strParam1;
  QString m_strParam2;
  QString m_strIcon;
  QSize m_szItem{-1, -1};
  int m_iFlashInterval;
  QTimer* m_pLongPressTimer = nullptr;
  QTimer* m_pFlashTimer = nullptr;

 signals:
  void clicked(qUIPushButton* pBtn);
  void pressed(qUIPushButton* pBtn);
  void released(qUIPushButton* pBtn);
  void longPress(qUIPushButton* pBtn);

 private slots:
  void on_STBPushButton_clicked();
  void on_STBPushButton_released();
  void on_STBPushButton_pressed();
  void on_STBPushButton_longPress();
  void OnTimeOut();
};

// Description of one item for AddItem(QSTBItem*, int, bool).
struct QSTBItem {
  int iItemId;
  QString strParam1;
  QString strParam2;
  QString strIcon;
  QSize szItem;
  int iFlashInterval;
};

class frmStatusBar : public QFrame {
  Q_OBJECT

 public:
  frmStatusBar(STATUS_BAR_ALIGN_TYPE type, QWidget* parent);
  explicit frmStatusBar(QWidget* parent);
  ~frmStatusBar() override;

  void SetAccountCaption(const QString& text);
  void setMenu3StatePic(const QString& normal, const QString& pressed, const QString& disabled);
  void setMenuIcon(const QString& icon, int align);
  // The picture in the file fills the background.
  void SetBackGroundImage(QString path);
  // Stored when within -2..3; placed items stay.
  void SetAlignType(STATUS_BAR_ALIGN_TYPE type);
  void SetFixItemCount(int count);
  int GetItemOffsetCx(int cx);
  void SetTimeFmt(int dateType, int timeType);
  int GetTimeFmt();
  int GetDateFrm();
  qUIPushButton* GetBtnMenu() { return m_pBtnMenu; }
  STBPushButton* GetStatusItemByID(int id);

  // 1 when added or updated, 0 otherwise.
  int AddItem(STBPushButton*& item, bool fixed);
  int AddItem(int id, QString param1, QString param2, QString icon, QSize size, bool fixed,
              int flashInterval);
  int AddItem(QSTBItem* items, int count, bool fixed);
  // 0 for an unknown id or the wrong fixed flag.
  int DeleteItem(int id, bool fixed);
  int DeleteAllItem();

  void MoveItem(int from, int delta);
  QRect GetItemRect(QSize& size, bool fixed);
  int CheckInsertSTBPushButton(const QSize& size);

  // Read by tests and owners.
  QFrame* IconBar() const;
  qUIPushButton* BtnAccount() const { return m_pBtnAccount; }
  qDateTimeLabel* DateTime() const { return m_pDateTime; }
  const QList<STBPushButton*>& Items() const { return m_listItems; }
  int FixItemCount() const { return m_iFixItemCount; }
  STATUS_BAR_ALIGN_TYPE AlignType() const { return m_eAlignType; }

 signals:
  void clickedAccount(qUIPushButton* pBtn);
  void clickedMenu(qUIPushButton* pBtn);
  void clickedItem(qUIPushButton* pBtn);
  void longPressItem(qUIPushButton* pBtn);

 protected slots:
  void on_btnAccount_clicked();
  void on_btnMenu_clicked();
  void on_frmItem_clicked(qUIPushButton* pBtnItem);
  void on_frmItem_pressed(qUIPushButton* pBtnItem);
  void on_frmItem_released(qUIPushButton* pBtnItem);
  void on_frmItem_LongPress(qUIPushButton* pBtnItem);

 private:
  struct Form;
  void Build();
  void UpdateExisting(STBPushButton* item, const QString& param1, const QString& param2, const QString& icon,
                      QSize size, int flashInterval);
  STBPushButton* CreateItem(int id, const QString& param1, const QString& param2, const QString& icon,
                            QSize size, int flashInterval);

  Form* ui = nullptr;
  STATUS_BAR_ALIGN_TYPE m_eAlignType = STATUS_BAR_ALIGN_RIGHT;
  QList<STBPushButton*> m_listItems;
  int m_iFixItemCount = 0;
  qUIPushButton* m_pBtnAccount = nullptr;
  qUIPushButton* m_pBtnMenu = nullptr;
  qDateTimeLabel* m_pDateTime = nullptr;
};
