#pragma once
// The option box: a window-modal pop-up choice list on a theme image, with a
// title, the options four at a time (a one-column paged list), an optional
// accept button with the caller's text, Cancel, and a page bar "n/m" when
// there are more than four options; the chosen option can carry a radio mark.
// Clicking an option closes the box and leaves its action text with the
// process-wide OptionBoxManager, where the caller reads it after exec().
//
// exec() results: an option clicked 1 (2 when the accept button shows),
// accept button or Return with the accept button shown 1, Cancel or Escape
// 0, lost window activation 2. GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <list>
#include <string>

#include "Glavin/modaldialogbase.h"
#include "qyx/singleton.h"

class CMyScrollBar;
class CSwitchPageList;
class CSwitchPageListViewItem;
class QLabel;
class qUIPushButton;

struct OptionItemData {
  int m_nIndex = 0;  // negative: the option is skipped
  std::string m_strDisplayName;
  std::string m_strAction;
};

class CDlgOptionBox : public CModalDialogBase {
  Q_OBJECT

 public:
  static constexpr const char* kSmallImage = "/phone/resource/theme/default/image/msgbox/msgbox3.png";
  static constexpr const char* kLargeImage = "/phone/resource/theme/default/image/msgbox/msgbox2.png";
  static constexpr const char* kSelectBackground =
      "/phone/resource/theme/default/image/msgbox/msgbox_select_bg.png";
  static constexpr const char* kRadioImage =
      "/phone/resource/theme/default/image/widget/radiobox/radiobox_selected.png";

  // nSelected: the row that gets the radio mark (-1: none).
  CDlgOptionBox(const std::list<OptionItemData>& lstItems, QWidget* parent, int nSelected,
                std::string strAcceptText, std::string strTitle);
  ~CDlgOptionBox() override;

  void SetStyleByData(std::list<OptionItemData> lstItems);
  void SetButton(std::string strAcceptText);
  // Appended whatever nIndex is; null (nothing added) for nIndex < 0 or no list.
  CSwitchPageListViewItem* SetOptionItem(int nIndex, const std::string& strDisplayName,
                                         const std::string& strAction);
  CSwitchPageListViewItem* SetOptionItem(const OptionItemData& data);
  void SetOptionList(const std::list<OptionItemData>& lstItems);
  // Each text is also its option's action.
  void SetOptionList(const std::list<std::string>& lstItems);
  QString GetFocusItemAction() const { return m_strFocusAction; }
  bool IsBtnAcceptVisible() const;
  // The deactivation that closing the box itself brings changes no result.
  void done(int r) override;

  // Read by tests.
  CSwitchPageList* List() const { return m_pList; }
  CMyScrollBar* PageBar() const { return m_pPageBar; }
  QLabel* TitleLabel() const;
  QLabel* RadioMark() const { return m_pRadioMark; }
  qUIPushButton* AcceptButton() const { return m_pBtnAccept; }
  qUIPushButton* CancelButton() const { return m_pBtnCancel; }

 signals:
  void SignalClickedItem(QString);

 private slots:
  void OnGetClickAtion(QString strAction);
  void OnBtnAcceptClicked();
  void OnBtnCancelClicked();
  void RefreshScrollBarText();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent*) override {}

 private:
  struct Form;

  int m_nItemCount = 0;
  CSwitchPageList* m_pList = nullptr;
  CMyScrollBar* m_pPageBar = nullptr;
  Form* ui = nullptr;
  QString m_strFocusAction;
  qUIPushButton* m_pBtnAccept = nullptr;
  qUIPushButton* m_pBtnCancel = nullptr;
  QLabel* m_pRadioMark = nullptr;
  bool m_bClosing = false;
};

class OptionBoxManager : public QObject {
  Q_OBJECT

 public:
  static OptionBoxManager* GetInstance();
  static void ReleaseInstance();

  // The box still open when there is one (the arguments are then ignored),
  // else a new box connected to the manager. A box that was destroyed is
  // forgotten, so a deleted box is never handed out.
  CDlgOptionBox* CreateOptionBox(const std::list<OptionItemData>& lstItems, QWidget* parent, int nSelected,
                                 const std::string& strAcceptText, const std::string& strTitle);
  // The action of the option clicked last; kept until the next click or
  // the release of the instance.
  QString GetClickedAction() const { return m_strClickedAction; }
  void DestroyOptionBox() {}

 private slots:
  void OnClickAction(QString strAction);

 private:
  OptionBoxManager() = default;

  QPointer<CDlgOptionBox> m_pOptionBox;
  QString m_strClickedAction;
  static OptionBoxManager* m_pOneSelf;
  friend class qyx::Singleton<OptionBoxManager>;
  static constexpr auto kSingletonMirror = &m_pOneSelf;
};
