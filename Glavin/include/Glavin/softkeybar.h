#pragma once
// The soft-key bar along the bottom of a screen: four key buttons showing
// the records a screen hands over. With five or more records the fourth key
// is "More" and pages through the rest three at a time. F1 to F4 press and
// release the four keys through the bar's event filter, which the owner
// installs on the objects whose key events the bar is to see. The bar owns
// every record in its list and its "More" record. GUI thread only.
#include <QFrame>
#include <QString>

#include "Glavin/uipushbutton.h"
#include "qyx/array.h"

class qButtonItem;

// One soft key as a screen describes it. Plain record: the bar and the key
// buttons read and write the members directly.
class qSoftButton {
 public:
  // slot in Qt's connect form ("1OnButtonMore()"); null gives no slot.
  qSoftButton(const QString& title, QObject* receiver, const char* slot);

  // Retitles the key showing the record (if any) and stores the title.
  void SetTitle(const QString& title);
  // Moves the connection of the key showing the record (if any) to the new
  // receiver and slot, and stores both.
  void ConnectTo(QObject* receiver, const char* slot);
  void EnableButton(bool enable);
  // Shows or hides the key showing the record; nothing when none does.
  void ShowButton(bool show);

  QString m_strTitle;
  QObject* m_pReceiver;
  QString m_strSlot;
  // The key button showing the record now; null once that key took another
  // record, so a record no longer shown never reaches a key.
  qButtonItem* m_pButton = nullptr;
  QString m_strName;
};

// One of the four key buttons.
class qButtonItem : public qUIPushButton {
  Q_OBJECT

 public:
  explicit qButtonItem(QWidget* parent);
  ~qButtonItem() override;

  // Shows the record (null: an empty, inert key), moving the click
  // connection from the record shown before.
  void setData(qSoftButton* record);

  qSoftButton* m_pSoftButton = nullptr;  // borrowed

 signals:
  void clicked(qSoftButton* pButton);

 public slots:
  void OnClicked();
};

class qSoftKeyBar : public QFrame {
  Q_OBJECT

 public:
  explicit qSoftKeyBar(QWidget* parent);
  ~qSoftKeyBar() override;

  // Appends the record (null too), refreshes the keys, returns it.
  qSoftButton* AddButton(qSoftButton* record);
  // Stores the record at the index, extending the list with null entries;
  // an old record there leaves the list (not deleted). Negative: nothing.
  qSoftButton* SetButton(int index, qSoftButton* record);
  // Fills the record at the index (creating it when there is none).
  qSoftButton* SetButton(int index, const char* name, QString title, QObject* receiver, const char* slot);
  qSoftButton* SetButton(int index, const char* name, const char* title, QObject* receiver, const char* slot);
  qSoftButton* GetButtonByIndex(int index);
  qSoftButton* GetButtonByName(const char* name);
  void SetButtonHide(int position);
  void SetButtonShow(int position);
  // The picture in the file becomes the bar's background.
  void SetBackground(const char* path);
  // Every key held down comes up without a signal.
  void setKeyRelease();
  // Shows the current page of the list on the four keys.
  void UpdateButton2UI();

  bool eventFilter(QObject* watched, QEvent* event) override;

  // Read by tests and owners.
  qButtonItem* Item(int position) const {
    return position >= 0 && position < 4 ? m_pItems[position] : nullptr;
  }
  qSoftButton* MoreButton() const { return m_pMoreButton; }
  int PageStart() const { return m_iPageStart; }

 private slots:
  void OnButtonMore();

 private:
  void StoreAt(int index, qSoftButton* record);

  qSoftButton* m_pMoreButton = nullptr;
  QYX_ArrayHelper::chObjArray<qSoftButton*, false, 4>* m_pSoftButtons = nullptr;
  int m_iPageStart = 0;
  qButtonItem* m_pItems[4] = {nullptr, nullptr, nullptr, nullptr};
  QWidget* m_parent = nullptr;
};
