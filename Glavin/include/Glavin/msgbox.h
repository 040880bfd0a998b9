#pragma once
// The phone's pop-up message: a frameless, window-modal box on a theme
// image with a title, a centred word-wrapped text and none, one or two
// themed buttons. It closes after an optional time (result 0), on OK or
// Return in an OK/Cancel box (1), on Cancel (0) and when it loses window
// activation (2); Escape closes nothing. An open box can switch its kind.
// The voice-mail variant offers "Connect" in place of OK. GUI thread only.
#include <QString>

#include "Glavin/modaldialogbase.h"

class QKeyEvent;
class QLabel;
class QTimer;
class qUIPushButton;

enum MSGBOX_TYPE : int {
  MSGBOX_NOTE = 0,
  MSGBOX_CANCEL = 1,
  MSGBOX_OK_CANCEL = 2,
};

class CDlgMessageBox : public CModalDialogBase {
  Q_OBJECT

 public:
  explicit CDlgMessageBox(QWidget* parent);
  ~CDlgMessageBox() override;

  // Stores the kind and sets the box up as it; other values store only.
  void SetMessageBoxType(QString strTitle, QString strText, MSGBOX_TYPE eType, QWidget* pWidget,
                         int nTimeout);
  void SetdlgMessageBoxNote(QString strTitle, QString strText, QWidget* pWidget, int nTimeout);
  void SetdlgMessageBoxCancel(QString strTitle, QString strText, QWidget* pWidget, int nTimeout);
  void SetdlgMessageBoxOkCancel(QString strTitle, QString strText, QWidget* pWidget, int nTimeout);
  // Switches an open box to another kind and text; hidden buttons stay.
  void ResetMessageBoxType(MSGBOX_TYPE eType, const QString& strText);
  // The text as a translation marker, repainted at once.
  void SetShowText(const QString& strText);
  void setTitleColour(QLabel* label);
  void setTextFormat(QLabel* pTitle, QLabel* pText);
  // Closes the box with 0 after nTimeout ms (nothing for 0 or less).
  void setTimer(int nTimeout);

  // Read by tests and owners.
  QLabel* TitleLabel() const;
  QLabel* TextLabel() const;
  qUIPushButton* OkButton() const { return m_pBtnOk; }
  qUIPushButton* CancelButton() const { return m_pBtnCancel; }
  MSGBOX_TYPE MessageBoxType() const { return m_eMsgBoxType; }
  QTimer* CloseTimer() const { return m_pCloseTimer; }

  // Closes once: the loss of activation that closing itself causes does not
  // replace the result.
  void done(int r) override;

 protected slots:
  void DestroyWindow();
  void OnBtnOkClick();
  void OnBtnCancelClick();
  void keyPressEvent(QKeyEvent* pKeyEvent) override;

 protected:
  bool event(QEvent* e) override;

  enum class Layout { Note, Buttons };
  void ApplyLayout(Layout layout);
  void SetTexts(const QString& strTitle, const QString& strText);
  qUIPushButton* CreateButton(bool ok, const char* label);

  struct Form;
  Form* ui = nullptr;
  qUIPushButton* m_pBtnOk = nullptr;
  qUIPushButton* m_pBtnCancel = nullptr;
  // A box starts as a note: Return does nothing until a kind is set.
  MSGBOX_TYPE m_eMsgBoxType = MSGBOX_NOTE;
  QTimer* m_pCloseTimer = nullptr;
  bool m_bClosing = false;
};

class CDlgVoiceMailMessageBox : public CDlgMessageBox {
 public:
  explicit CDlgVoiceMailMessageBox(QWidget* parent) : CDlgMessageBox(parent) {}

  void SetVoiceMailMessageBox(QString strTitle, QString strText, QWidget* pWidget, int nTimeout);
  // The text as it is (no translation, no repaint).
  void SetVoiceMailText(const QString& strText);
};
