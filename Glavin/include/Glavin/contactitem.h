#pragma once
// Contact rows: CContactItem is one 179 x 72 cell of a contact or call list
// (a background that follows press and selection, a photo or icon, one or
// two lines of text). It reports taps and long presses by signals, counted in
// 100 ms ticks while the finger is down, and in check mode toggles its own
// selection. It is a QTableWidgetItem too, so it can stand in a table.
// CInfoLabel is the label inside the row that paints the content in one of
// eight layouts. GUI thread only.
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QTableWidgetItem>
#include <QTimer>

// The content layouts of a row's label.
enum InfoLabelType : int {
  INFO_LABEL_NONE = 0,       // background only (also any value above 7)
  INFO_LABEL_ICON_NAME = 1,  // 1 to 3: theme icon at its own size, the name
  INFO_LABEL_ICON_NAME_2 = 2,
  INFO_LABEL_ICON_NAME_3 = 3,
  INFO_LABEL_NAME_NUMBER = 4,      // name over number, no picture
  INFO_LABEL_SMALL_ICON_TIME = 5,  // 5 and 6: 22 x 22 theme icon, name over time
  INFO_LABEL_SMALL_ICON_TIME_2 = 6,
  INFO_LABEL_PHOTO_TIME = 7,  // 30 x 30 contact photo, name over time
};

class CInfoLabel : public QLabel {
 public:
  explicit CInfoLabel(QWidget* parent);

  void Init();
  void UnInit() {}
  // Stored only: the values show at the next paint.
  void SetPhoto(const QString& path) { m_strPhoto = path; }
  void SetShowName(const QString& name) { m_strShowName = name; }
  void SetNumber(const QString& number) { m_strNumber = number; }
  void SetShowTime(const QString& time) { m_strShowTime = time; }
  // Stores and schedules a repaint.
  void SetBackGround(const QString& path);
  void SetInfoType(InfoLabelType type) { m_eInfoType = type; }
  InfoLabelType GetInfoType() const { return m_eInfoType; }

  // Read by tests.
  const QString& GetBackGround() const { return m_strBackGround; }
  const QString& GetShowName() const { return m_strShowName; }
  const QString& GetNumber() const { return m_strNumber; }
  const QString& GetPhoto() const { return m_strPhoto; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_strPhoto;
  QString m_strShowName;
  QString m_strNumber;
  QString m_strShowTime;
  QString m_strBackGround;
  InfoLabelType m_eInfoType = INFO_LABEL_NONE;
};

class CContactItem : public QFrame, public QTableWidgetItem {
  Q_OBJECT

 public:
  static constexpr const char* kNormalBackground =
      "/phone/resource/theme/default/image/icon/icon_contact_normal.png";
  static constexpr const char* kPressedBackground =
      "/phone/resource/theme/default/image/icon/icon_contact_pressed.png";
  static constexpr const char* kSelectedBackground =
      "/phone/resource/theme/default/image/icon/icon_contact_selected.png";
  static constexpr const char* kUnselectedBackground =
      "/phone/resource/theme/default/image/icon/icon_contact_unselected.png";

  explicit CContactItem(QWidget* parent);

  // First call: creates the label and places row (179 x 72) and label
  // (174 x 67 at 5, 5). Later calls make the row ready for reuse.
  virtual void InitData();
  // Empties the name, stops the press and hides the label.
  virtual void UnInit();

  void SetContactName(const QString& name);
  QString GetContactName() const { return m_strContactName; }
  void SetPhoneNumber(const QString& number);
  QString GetPhoneNumber() const { return m_strPhoneNumber; }
  void SetContactPhoto(const QString& path);
  void SetInfoType(InfoLabelType type);
  // INFO_LABEL_NONE before the label exists.
  InfoLabelType GetInfoType() const;
  // A negative index is ignored. -1 until the first SetIndex.
  void SetIndex(int index);
  int GetIndex() const { return m_nIndex; }
  bool IsItemShow() const;
  void SetNoneIcon();
  void SetSelectedIcon(bool selected);

  // Check mode: a tap toggles the selection. Set by the owner.
  bool m_bCheckMode = false;
  // 0: taps and long presses with name, number and index; 1: every tap is
  // SignalToRemoteClicked; 2: taps and long presses by index only.
  int m_nItemMode = 0;

  // Read by tests.
  CInfoLabel* GetInfoLabel() const { return m_pInfoLabel; }
  const QTimer& PressTimer() const { return m_timerPress; }
  bool IsSelected() const { return m_bSelected; }

 signals:
  void SignalLongPressMore(QString strContactName, QString strPhoneNumber);
  void SignalLongPressMore(int nIndex);
  void SignalLongPressLess(QString strContactName, QString strPhoneNumber);
  void SignalLongPressLess(int nIndex);
  void SignalClicked(QString strContactName);
  void SignalClicked(int nIndex);
  void SignalToRemoteClicked(int nIndex);

 protected slots:
  void OnTimerPress();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool LabelShown() const { return m_pInfoLabel != nullptr && !m_pInfoLabel->isHidden(); }
  void SetLabelBackground(const char* path);

  int m_nIndex = -1;
  QTimer m_timerPress;
  bool m_bSelected = false;
  QString m_strContactName;
  QString m_strPhoneNumber;
  CInfoLabel* m_pInfoLabel = nullptr;
  int m_nPressTicks = 0;
  QString m_strNormalBackground = QString::fromLatin1(kNormalBackground);
  QString m_strPressedBackground = QString::fromLatin1(kPressedBackground);
};
