#pragma once
// A strip of child widgets laid side by side from one edge of a frame (left,
// right, top or bottom). The owner describes each entry by a record: a label
// with a theme image, a themed push button or a tip button, its size, images,
// texts and the slot its clicks go to. The list creates the widget, places it
// at the end or before an entry, pushes the later entries aside (in one step
// or four) and closes the gap when an entry is deleted. CTipButton draws its
// image centred with its text below. GUI thread only.
#include <QFrame>
#include <QVariant>
#include <list>
#include <string>

#include "Glavin/uipushbutton.h"

struct AnimationData {
  int m_nData = 0;      // not read by the list
  int m_nMoveType = 0;  // 0: in one step, 1: in four steps, other: not moved
};

struct OffSetData {
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
};

struct qWidgetListItemDataBase {
  int m_nType = 0;  // 1 label with a background image, 2 qUIPushButton, 3 CTipButton
  std::string m_strName;
  AnimationData m_animData;
  int m_nWidth = 0;
  int m_nHeight = 0;
  QVariant m_varData;
  std::string m_strParam;  // type 1: the background image; 2 and 3: the action text
  QObject* m_pReceiver = nullptr;
  const char* m_pszMember = nullptr;  // as SLOT(...) gives it
  std::string m_strNormalImage;
  std::string m_strPressedImage;
  std::string m_strDisabledImage;
  std::string m_strText;  // type 3 only
};

struct qWidgetListItemInfo {
  int m_nType = 0;
  std::string m_strName;
  AnimationData m_animData;
  int m_nWidth = 0;
  int m_nHeight = 0;
  QVariant m_varData;
  QWidget* m_pWidget = nullptr;
};

class qWidgetList : public QFrame {
  Q_OBJECT

 public:
  enum ITEM_ALIGN_TYPE : int {
    ITEM_ALIGN_LEFT = 0,
    ITEM_ALIGN_RIGHT = 1,
    ITEM_ALIGN_TOP = 2,
    ITEM_ALIGN_BOTTOM = 3
  };

  qWidgetList(QWidget* parent, ITEM_ALIGN_TYPE eAlign, QRect rect);

  // Before the entry at nIndex; at the end for nIndex < 0 or >= the count.
  void AddItem(const qWidgetListItemDataBase* pData, int nIndex);
  void DeleteItem(const AnimationData& anim, std::list<qWidgetListItemInfo>::iterator it);
  // The first entry of that name; none: nothing.
  void DeleteItem(const AnimationData& anim, const std::string& strName);
  // The entry at 0 <= nIndex < count; -1 deletes the last one; any other
  // index deletes nothing.
  void DeleteItem(const AnimationData& anim, int nIndex);
  bool IsItemExist(const std::string& strName) const;
  QWidget* CreateWidgetByType(const qWidgetListItemDataBase* pData);
  // Sum of the entries' widths (left, right) or heights (top, bottom).
  int CountAllWidgetLength() const;
  // nSteps steps adding up to nDistance along the alignment; nothing for
  // nSteps < 1.
  void CountMoveOffset(int nDistance, int nSteps);
  void MoveItem(std::list<qWidgetListItemInfo>::iterator it, int nDistance, const AnimationData& anim);
  void ShowInsertItem(QWidget* pWidget, const AnimationData& anim);

  std::list<qWidgetListItemInfo>& Items() { return m_lstItems; }
  const std::list<OffSetData>& OffsetSteps() const { return m_lstOffset; }
  QFrame* Container() { return &m_frmContainer; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private slots:
  void OnMoveTimerOut() {}

 private:
  int Extent(const QWidget* w) const;

  ITEM_ALIGN_TYPE m_eAlign;
  std::list<qWidgetListItemInfo> m_lstItems;
  QFrame m_frmContainer;
  std::list<OffSetData> m_lstOffset;
};

class CTipButton : public qUIPushButton {
  Q_OBJECT

 public:
  explicit CTipButton(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
